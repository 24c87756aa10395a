/*
 * Fills a fixed-size credits window from TessarinCredits() and connects its buttons, each click
 * passing through Guarded. The mail and home page buttons first show the address in a Yes/No
 * question and hand it to the platform only on Yes. Two buttons repeat the action of another
 * because both of their rows credit the same maker.
 */
#include "dialogs/info.h"

#include <tuple>

#include "export/credits.h"
#include "ui_info.h"
#include "widgets/look.h"

namespace {

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TFFInfo::TFFInfo(Platform& platform, QWidget* anchor, QWidget* parent)
    : QDialog(parent), platform_(platform), anchor_(anchor), ui(std::make_unique<Ui::TFFInfo>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 381, 240, false);
    // One font copy serves both widgets, so the order matters: the group box takes it with the
    // weight from the form, and only then is bold switched off for SpeedButton4.
    QFont verdana = ui->GroupBox1->font();
    verdana.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    ui->GroupBox1->setFont(verdana);
    verdana.setBold(false);
    ui->SpeedButton4->setFont(verdana);
    const Credits& c = TessarinCredits();
    ui->LIdee->setText(Text(c.ideaName));
    ui->LDesign->setText(Text(c.makerName));
    ui->LCode->setText(Text(c.makerName));
    ui->LTool->setText(Text(c.developmentTool));
    const QString mailHint = QStringLiteral("E-Mail @ ");
    ui->SpeedButton1->setToolTip(mailHint + Text(c.ideaName));
    ui->SpeedButton2->setToolTip(mailHint + Text(c.makerName));
    ui->SpeedButton3->setToolTip(mailHint + Text(c.makerName));
    ui->SpeedButton5->setToolTip(QStringLiteral("Homepage von ") + Text(c.makerName));
    ui->SpeedButton6->setToolTip(QStringLiteral("Homepage von ") + Text(c.makerName));
    // The picture buttons are named for what they do and for their row, so that the
    // two rows of the same person are told apart; their hint stays the description.
    const QString mailTo = QStringLiteral("E-Mail an ");
    const QString homePage = QStringLiteral("Homepage von ");
    const std::tuple<QAbstractButton*, QString, const QLabel*> names[] = {
        {ui->SpeedButton1, mailTo + Text(c.ideaName), ui->LTitle1},
        {ui->SpeedButton2, mailTo + Text(c.makerName), ui->LTitle2},
        {ui->SpeedButton3, mailTo + Text(c.makerName), ui->LTitle3},
        {ui->SpeedButton5, homePage + Text(c.makerName), ui->LTitle2},
        {ui->SpeedButton6, homePage + Text(c.makerName), ui->LTitle3},
    };
    for (const auto& [button, does, row] : names) {
        // Trimming comes first so that a colon followed by blanks is still found. A label reading
        // "Code: " would end the accessible name with " (Code)".
        QString rowName = row->text().trimmed();
        if (rowName.endsWith(QLatin1Char(':'))) rowName.chop(1);
        button->setAccessibleName(does + QStringLiteral(" (") + rowName + QLatin1Char(')'));
    }
    LetButtonsTakeTabFocus(*this);

    // The handlers are plain member functions without arguments, so the checked flag of clicked
    // never reaches them.
    const std::pair<QAbstractButton*, void (TFFInfo::*)()> handlers[] = {
        {ui->SpeedButton1, &TFFInfo::SpeedButton1Click}, {ui->SpeedButton2, &TFFInfo::SpeedButton2Click},
        {ui->SpeedButton3, &TFFInfo::SpeedButton3Click}, {ui->SpeedButton5, &TFFInfo::SpeedButton5Click},
        {ui->SpeedButton6, &TFFInfo::SpeedButton6Click}, {ui->SpeedButton4, &TFFInfo::SpeedButton4Click},
    };
    for (const auto& [button, handler] : handlers) {
        connect(button, &QAbstractButton::clicked, this, Guarded(platform_, this, handler));
    }
}

// Defined here, where ui_info.h makes Ui::TFFInfo complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
TFFInfo::~TFFInfo() = default;

void TFFInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at each show, so the window follows the anchor if that has moved. The anchor must not
    // be null and should be a top-level window, as geometry() is relative to a parent otherwise.
    // An anchor at 100,100 sized 801 x 601 has its centre at 500,400; less 190,119 for a 381 x 240
    // window, this moves to 310,281.
    move(anchor_->geometry().center() - rect().center());
}

// The first name is used only in the question; the mail goes to the bare address with a fixed
// subject. Any answer but Yes ends here without opening anything.
void TFFInfo::offerMail(const std::string& firstName, const std::string& mail) {
    const QString question = QStringLiteral("Die E-Mailadresse von ") + Text(firstName) + QStringLiteral(" lautet: ") +
                             Text(mail) + QStringLiteral("\rWollen Sie jetzt eine E-Mail an ") + Text(firstName) +
                             QStringLiteral(" schreiben?");
    if (platform_.messageBox(question, QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes)
        return;
    platform_.openExternally(QStringLiteral("mailto:") + Text(mail) + QStringLiteral("?subject=Tessarin"));
}

void TFFInfo::SpeedButton1Click() { offerMail(TessarinCredits().ideaFirstName, TessarinCredits().ideaMail); }

void TFFInfo::SpeedButton2Click() { offerMail(TessarinCredits().makerFirstName, TessarinCredits().makerMail); }

void TFFInfo::SpeedButton3Click() { SpeedButton2Click(); }

// The address shown in the question is the same string that is opened, so it must be complete
// enough for the platform to open as it stands.
void TFFInfo::SpeedButton5Click() {
    const Credits& c = TessarinCredits();
    const QString question = QStringLiteral("Die Homepageadresse von ") + Text(c.makerFirstName) +
                             QStringLiteral(" lautet: ") + Text(c.makerHomePage) +
                             QStringLiteral("\rWollen Sie die Homepage jetzt öffnen?");
    if (platform_.messageBox(question, QStringLiteral("Info:"), MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes)
        return;
    platform_.openExternally(Text(c.makerHomePage));
}

void TFFInfo::SpeedButton6Click() { SpeedButton5Click(); }

void TFFInfo::SpeedButton4Click() { close(); }
