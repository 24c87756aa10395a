#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/platform.h"

// Plays the user for GUI tests. Each expected call is queued with its answer; a call
// that does not match the next expectation, or comes when none is left, fails the test.
class ScriptedPlatform : public Platform {
public:
    ~ScriptedPlatform() override;

    void expectMessage(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
                       MsgResult answer = MsgResult::Ok);
    void expectPlainMessage(const QString& text);
    void expectErrorReport(const QString& text);
    // The error report whose text contains part.
    void expectErrorReportContaining(const QString& part);
    void expectInput(const QString& caption, const QString& prompt, std::optional<QString> answer);
    // The dialog with this title; answer is the path as typed, nothing for cancel, and
    // filter the one picked (empty: the one shown, which the dialog keeps from its last
    // use). Like the real save dialog, a name typed without extension gets the filter's.
    void expectFileDialog(const QString& title, std::optional<QString> answer, const QString& filter = {});
    void expectModal(const QString& objectName, std::function<void(QDialog&)> whileShown = {});
    void expectOpenExternally(const QString& target);

    // The next progress window with this text is cancelled at its step number
    // afterSteps (counted from 0), as a press of "Abbrechen" would.
    void cancelProgress(const QString& text, int afterSteps);
    // Texts of the progress windows started so far, each with whether it offered
    // "Abbrechen" (" [Abbrechen]" appended).
    QStringList progressWindows() const { return progressWindows_; }
    // Steps reported by the progress windows so far.
    int progressSteps() const { return progressSteps_; }

    bool done() const { return expected_.empty(); }
    QString lastClipboardText() const { return clipboard_; }
    // Proposed file name of the last file dialog shown.
    QString lastProposedFileName() const { return lastProposed_; }
    // Text the last input query proposed.
    QString lastProposedInput() const { return lastProposedInput_; }

    MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt, InputUse use,
                                      const QString& proposed) override;
    std::optional<QString> execFileDialog(FileDialog& dialog) override;
    void showModal(QDialog& window) override;
    void openExternally(const QString& fileOrUrl) override;
    void setClipboardText(const QString& text) override;
    std::unique_ptr<Progress> startProgress(const QString& text, bool cancellable) override;

private:
    enum class Kind { Message, Input, FileDialog, Modal, OpenExternally };
    struct Expected {
        Kind kind = Kind::Message;
        QString text{};     // message text, input prompt, dialog title, window name, target
        QString caption{};  // message caption, input caption
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
        MsgResult answer = MsgResult::Ok;
        std::optional<QString> textAnswer{};
        std::function<void(QDialog&)> whileShown{};
        bool textIsPart = false;
        QString filter{};  // the filter picked in a file dialog
    };
    std::optional<Expected> next(Kind kind, const QString& description);

    std::deque<Expected> expected_;
    QString clipboard_;
    QString lastProposed_;
    QString lastProposedInput_;
    QStringList progressWindows_;
    int progressSteps_ = 0;
    std::optional<std::pair<QString, int>> cancelAt_;
};
