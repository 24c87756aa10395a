/*
 * One test measures the two check boxes of the options window, then launches its own program again
 * with QT_SCALE_FACTOR set to 1.5, because Qt takes the factor in when the application starts. The
 * same variable tells a run that it is the second one.
 */
#include <QCheckBox>
#include <QFontMetrics>
#include <QProcess>
#include <QStyle>

#include "dialogs/optionen.h"
#include "support/main_window_fixture.h"

namespace {

class OptionsWindow : public MainWindowTest {};

// Both captions show whole at the boxes' usual places and widths: the text fits beside
// the box and its spacing. Run at the usual scale, the test runs itself again at 150 %.
TEST_F(OptionsWindow, CheckBoxCaptionsShowWholeAtTheirPlaces) {
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    TFOptionen& window = *app->windows().FOptionen;
    window.show();
    // Fails if the scale did not take effect, which would make the second run a mere repeat.
    EXPECT_DOUBLE_EQ(window.devicePixelRatioF(), scale.isEmpty() ? 1.0 : scale.toDouble());
    struct Box {
        const char* name;
        QRect place;
        const char* caption;
    };
    const Box boxes[] = {
        {"CBmerken", {24, 96, 169, 17}, "Verzeichnisse merken ?"},
        {"CBload", {24, 40, 265, 17}, "zuletzt gespeicherte Datei beim Programmstart laden"},
    };
    for (const Box& b : boxes) {
        const auto* box = Named<QCheckBox>(window, b.name);
        // Qt gives geometry in device-independent pixels, so the same numbers hold at both scales.
        EXPECT_EQ(box->geometry(), b.place) << b.name;
        EXPECT_EQ(box->text(), QString::fromUtf8(b.caption)) << b.name;
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                              box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        EXPECT_LE(indicator + QFontMetrics(box->font(), box).horizontalAdvance(box->text()), box->width())
            << b.name << " in " << QFontInfo(box->font()).family().toStdString() << " " << box->font().pointSizeF()
            << " pt";
        EXPECT_GE(box->font().pointSizeF(), 7.0) << b.name << " too small to read";
    }
    window.close();
    // A set factor ends the test here; going on would start the program again without end.
    if (!scale.isEmpty()) return;

    QProcess scaled;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    scaled.setProcessEnvironment(environment);
    scaled.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=OptionsWindow.CheckBoxCaptionsShowWholeAtTheirPlaces")});
    ASSERT_TRUE(scaled.waitForFinished(60000)) << "the run at 150 % did not end";
    // The child's output goes into the message, so that the check that failed there can be seen
    // here.
    EXPECT_EQ(scaled.exitCode(), 0) << scaled.readAllStandardOutput().toStdString();
}

}  // namespace
