/*
 * Builds message, input and file dialogs anew for each call over one shared parent and hands their
 * answers back in the types of Platform.
 */
#pragma once

#include "platform/platform.h"

// The platform on a real desktop: Qt's message boxes, input dialog, file dialogs,
// desktop services and clipboard.
class QtPlatform : public Platform {
public:
    explicit QtPlatform(QWidget* parentForDialogs = nullptr) : parent_(parentForDialogs) {}
    // main() creates the platform before the main window, so dialogs have no parent until this
    // call.
    void setParentForDialogs(QWidget* parent) { parent_ = parent; }

    MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt, InputUse use,
                                      const QString& proposed) override;
    std::optional<QString> execFileDialog(FileDialog& dialog) override;
    void showModal(QDialog& window) override;
    void openExternally(const QString& fileOrUrl) override;
    void setClipboardText(const QString& text) override;
    std::unique_ptr<Progress> startProgress(const QString& text, bool cancellable) override;

private:
    // Not owned; each new dialog reads it, so it must outlive their use.
    QWidget* parent_;
};
