#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

// The application's own title: task bar, plain messages, error reports.
inline const QString kApplicationTitle = QStringLiteral("Tessarin v1.0");

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Warning, Stop, Information };
enum class MsgResult { Ok, Yes, No };

// A file dialog that keeps its settings and, between uses, the name chosen last.
struct FileDialog {
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QStringList filters;     // "Beschreibung (*.ext)" entries; the first is the default
    QString defaultSuffix;   // appended when the user types a name without extension
    QString fileName;        // proposed name, replaced by the chosen path after each use
    QString initialDir;
    bool confirmOverwrite = false;
};

// The program's file dialogs all propose "Tessarin Liste" in the current folder; save
// dialogs ask before replacing a file.
inline FileDialog MakeFileDialog(FileDialog::Kind kind, const QString& title, const QStringList& filters,
                                 const QString& defaultSuffix) {
    FileDialog dialog;
    dialog.kind = kind;
    dialog.title = title;
    dialog.filters = filters;
    dialog.defaultSuffix = defaultSuffix;
    dialog.fileName = QStringLiteral("Tessarin Liste");
    dialog.initialDir = QStringLiteral(".");
    dialog.confirmOverwrite = kind == FileDialog::Kind::Save;
    return dialog;
}

// Everything through which a command reaches the user or the desktop. The program
// uses the Qt implementation; tests script the answers.
class Platform {
public:
    virtual ~Platform() = default;

    virtual MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) = 0;
    // The one-line input query with "OK" and "Abbrechen", at most 255 characters;
    // nothing when cancelled.
    virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt) = 0;
    // A question answered with one of the choices (buttons in this order, the first
    // the default) or cancelled ("Abbrechen", Esc): the index of the choice, nothing
    // when cancelled.
    virtual std::optional<int> choose(const QString& text, const QString& caption, const QStringList& choices) = 0;
    // Shows the dialog; on a choice stores it in dialog.fileName and returns it.
    virtual std::optional<QString> execFileDialog(FileDialog& dialog) = 0;
    virtual void showModal(QDialog& window) = 0;
    // Opens a file or address with the application the desktop associates with it.
    virtual void openExternally(const QString& fileOrUrl) = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // A message with the application title as caption, one OK button and no icon.
    void plainMessage(const QString& text) { messageBox(text, kApplicationTitle, MsgButtons::Ok, MsgIcon::None); }
    // The general error report for errors that a command does not handle itself.
    void errorReport(const QString& text) { messageBox(text, kApplicationTitle, MsgButtons::Ok, MsgIcon::Stop); }
};

// Runs a command; an error it does not handle ends it and is shown by the general
// error report, and the program goes on.
template <typename Command>
void RunGuarded(Platform& platform, Command&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        platform.errorReport(QString::fromUtf8(e.what()));
    }
}

// A slot that runs a window's handler behind the general error report.
template <typename Window>
auto Guarded(Platform& platform, Window* window, void (Window::*handler)()) {
    return [&platform, window, handler] { RunGuarded(platform, [window, handler] { (window->*handler)(); }); };
}
