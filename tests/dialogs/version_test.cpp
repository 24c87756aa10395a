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
    ASSERT_EQ(lines.size(), 35);
    EXPECT_EQ(lines.first(), QStringLiteral("Änderungen in Version 1.0 (Final) (2005-02-26) :"));
    EXPECT_EQ(lines.last(), QStringLiteral("Erster Relaese: Version 0.1a (Beta-Version) (2004)"));
    const Credits& credits = TessarinCredits();
    EXPECT_EQ(lines[4], QStringLiteral("- Link zu ") + QString::fromStdString(credits.filmSiteName) +
                            QStringLiteral(" erneuert"));
    EXPECT_EQ(lines[15], QStringLiteral("- Link auf ") + QString::fromStdString(credits.filmSiteAddress) +
                             QStringLiteral(" gesetzt"));
    int versions = 0;
    for (const QString& line : lines) versions += line.startsWith(QStringLiteral("Änderungen in Version"));
    EXPECT_EQ(versions, 3);
    window.close();
}

}  // namespace
