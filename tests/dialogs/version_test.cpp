#include <QPlainTextEdit>

#include "dialogs/version.h"
#include "export/credits.h"
#include "support/main_window_fixture.h"

namespace {

class VersionWindow : public MainWindowTest {};

// What a person reads: the history from 1.0 back to the first release, naming the
// film site that the film lookup opens.
TEST_F(VersionWindow, ShowsTheWholeHistoryNamingTheFilmSite) {
    TFVersion& window = *app->windows().FVersion;
    window.show();
    const QStringList lines = Named<QPlainTextEdit>(window, "Memo1")->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("Änderungen in Version 1.0 (Final) (2005-02-26) :"));
    EXPECT_EQ(lines.last(), QStringLiteral("Erster Relaese: Version 0.1a (Beta-Version) (2004)"));
    const Credits& credits = TessarinCredits();
    EXPECT_TRUE(lines.contains(QStringLiteral("- Link zu ") + QString::fromStdString(credits.filmSiteName) +
                               QStringLiteral(" erneuert")));
    EXPECT_TRUE(lines.contains(QStringLiteral("- Link auf ") + QString::fromStdString(credits.filmSiteAddress) +
                               QStringLiteral(" gesetzt")));
    // Newest first: each release's changes stand above those of the one before it.
    QStringList releases;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Änderungen in Version "))) releases << line.section(QLatin1Char(' '), 3, 3);
    }
    ASSERT_FALSE(releases.isEmpty());
    for (qsizetype i = 1; i < releases.size(); ++i) {
        EXPECT_GT(releases[i - 1].toStdString(), releases[i].toStdString()) << "release " << i;
    }
    window.close();
}

}  // namespace
