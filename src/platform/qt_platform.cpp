#include "platform/qt_platform.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "data/records.h"
#include "platform/fitted_text.h"

namespace {

// A message box that, for a Yes/No question, has no escape answer: Escape and the close
// button leave it open, so a key pressed by mistake never throws unsaved work away. Only
// Ja, Nein, their access keys and Enter (the default button) answer it.
class MessageBox : public QMessageBox {
public:
    MessageBox(QWidget* parent, bool mustAnswer) : QMessageBox(parent), mustAnswer_(mustAnswer) {
        if (mustAnswer_) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (mustAnswer_ && event->matches(QKeySequence::Cancel)) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (mustAnswer_) {
            event->ignore();
        } else {
            QMessageBox::closeEvent(event);
        }
    }

private:
    bool mustAnswer_;
};

// While a dialog is open: the window that was active before it, and its focused
// control, get the keyboard back when the dialog closes, whichever window the window
// manager would pick by itself.
class GiveKeyboardBack {
public:
    GiveKeyboardBack() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    GiveKeyboardBack(const GiveKeyboardBack&) = delete;
    GiveKeyboardBack& operator=(const GiveKeyboardBack&) = delete;
    ~GiveKeyboardBack() {
        if (window_.isNull() || !window_->isVisible()) return;
        if (!focus_.isNull() && focus_->window() == window_ && focus_->isVisible()) focus_->setFocus();
        window_->raise();
        window_->activateWindow();
        // When the window system already counts the window as focused (a completion
        // popup closed with the dialog), it reports no new activation: tell Qt directly.
        QApplication::setActiveWindow(window_);
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

}  // namespace

MsgResult QtPlatform::messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
    const GiveKeyboardBack giveBack;
    const bool question = buttons != MsgButtons::Ok;
    MessageBox box(parent_, question);
    box.setWindowTitle(caption);
    // Some texts break their lines with a lone carriage return; show it as a line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
    }
    if (question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == MsgButtons::YesNo ? QMessageBox::Yes : QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

std::optional<QString> QtPlatform::inputQuery(const QString& caption, const QString& prompt, InputUse use,
                                              const QString& proposed) {
    const GiveKeyboardBack giveBack;
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    auto* edit = dialog.findChild<QLineEdit*>();
    if (edit != nullptr) edit->setMaxLength(255);
    dialog.setTextValue(proposed.left(255));
    if (edit != nullptr) edit->selectAll();
    if (edit != nullptr && use == InputUse::CollectionFile) {
        auto* fit = new Cp1252Validator(edit);
        QObject::connect(fit, &Cp1252Validator::refused, edit, [this](const QString& message) {
            if (onRefusedCharacters) onRefusedCharacters(message);
        });
        edit->setValidator(fit);
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return QString::fromStdString(LineBreaksToBlanks(dialog.textValue().toStdString()));
}

std::optional<QString> QtPlatform::execFileDialog(FileDialog& settings) {
    const GiveKeyboardBack giveBack;
    QFileDialog dialog(parent_, settings.title);
    const bool saving = settings.kind == FileDialog::Kind::Save;
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(settings.filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);  // the part NameFilters adds
    if (!settings.selectedFilter.isEmpty()) dialog.selectNameFilter(settings.selectedFilter);
    // The chosen filter decides the extension of a name typed without one.
    const auto followFilter = [&dialog, &settings] {
        dialog.setDefaultSuffix(settings.suffixFor(dialog.selectedNameFilter()));
    };
    followFilter();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    if (!settings.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo proposed(settings.fileName);
    const QString dir = settings.fileName.contains(QLatin1Char('/')) ? proposed.absolutePath() : settings.initialDir;
    dialog.setDirectory(QDir(dir).absolutePath());
    dialog.selectFile(proposed.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    settings.fileName = dialog.selectedFiles().constFirst();
    settings.selectedFilter = settings.filterEntry(dialog.selectedNameFilter());
    return settings.fileName;
}

void QtPlatform::showModal(QDialog& window) {
    const GiveKeyboardBack giveBack;
    window.exec();
}

void QtPlatform::openExternally(const QString& fileOrUrl) {
    const QUrl url = fileOrUrl.contains(QStringLiteral("://")) || fileOrUrl.startsWith(QStringLiteral("mailto:"))
                         ? QUrl(fileOrUrl)
                         : QUrl::fromLocalFile(fileOrUrl);
    QDesktopServices::openUrl(url);
}

void QtPlatform::setClipboardText(const QString& text) { QApplication::clipboard()->setText(text); }

namespace {

// A QProgressDialog that appears only when the work lasts; between steps the events
// are handled, so the windows keep painting. Updated at most every few milliseconds:
// handling events per row would cost more than the work.
class QtProgress : public Progress {
public:
    QtProgress(const QString& text, bool cancellable, QWidget* parent)
        : dialog_(text, cancellable ? QStringLiteral("Abbrechen") : QString(), 0, 0, parent) {
        dialog_.setObjectName(QStringLiteral("ProgressWindow"));
        dialog_.setWindowTitle(kApplicationTitle);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(800);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        if (!cancellable) dialog_.setCancelButton(nullptr);
        clock_.start();
    }

    bool step(long long done, long long total) override {
        if (clock_.elapsed() < 40 && done != 0) return !dialog_.wasCanceled();
        clock_.restart();
        // The bar counts in int; large totals are scaled to per mille.
        dialog_.setMaximum(total > 0 ? 1000 : 0);
        dialog_.setValue(total > 0 ? static_cast<int>(std::min(done, total) * 1000 / total) : 0);
        // Until the window shows, it shields nothing: input waits for the work to end.
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
    QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<Progress> QtPlatform::startProgress(const QString& text, bool cancellable) {
    return std::make_unique<QtProgress>(text, cancellable, parent_);
}
