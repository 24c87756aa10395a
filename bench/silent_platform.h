/*
 * Implements Platform without opening a window or touching the desktop, so a benchmark that
 * reaches a question or a dialog runs on instead of waiting for a user.
 */
#pragma once

#include "platform/platform.h"

// Answers every question at once: No, a short note, no choice, no file.
class SilentPlatform : public Platform {
public:
    MsgResult messageBox(const QString&, const QString&, MsgButtons, MsgIcon) override { return MsgResult::No; }
    std::optional<QString> inputQuery(const QString&, const QString&, InputUse, const QString&) override {
        return QStringLiteral("Notiz");
    }
    std::optional<QString> execFileDialog(FileDialog&) override { return std::nullopt; }
    // Returns without running the dialog, so its result stays what it was before the call.
    void showModal(QDialog&) override {}
    void openExternally(const QString&) override {}
    void setClipboardText(const QString&) override {}
    std::unique_ptr<Progress> startProgress(const QString&, bool) override {
        struct Quiet : Progress {
            bool step(long long, long long) override { return true; }
        };
        return std::make_unique<Quiet>();
    }
};
