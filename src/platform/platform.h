#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

// The application's own title: task bar, plain messages, error reports.
inline const QString kApplicationTitle = QStringLiteral("Tessarin v1.0");

// YesNo has Ja as its default (the answer to Enter), YesNoDefaultNo has Nein.
enum class MsgButtons { Ok, YesNo, YesNoDefaultNo };
enum class MsgIcon { None, Warning, Stop, Information };
enum class MsgResult { Ok, Yes, No };

// A file dialog that keeps its settings and, between uses, the name chosen last.
struct FileDialog {
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title;
    QStringList filters;     // made by NameFilters; the first is the default
    QString defaultSuffix;   // for a name typed without extension under a filter of all files
    QString selectedFilter;  // the filter chosen last, shown again; empty: the first
    QString fileName;        // proposed name, replaced by the chosen path after each use
    QString initialDir;
    bool confirmOverwrite = false;

    // The entry of filters that a dialog reports as chosen: some report the entry,
    // some its description alone. Empty when there is none.
    QString filterEntry(const QString& reported) const {
        for (const QString& entry : filters) {
            if (entry == reported || entry.startsWith(reported + QStringLiteral(" ("))) return entry;
        }
        return {};
    }

    // The extension added to a name typed without one while filter is chosen: the
    // filter's own ("Excel-Arbeitsmappen (*.xlsx)" gives "xlsx"), else the default.
    QString suffixFor(const QString& filter) const {
        const QString pattern = filterEntry(filter)
                                    .section(QLatin1Char('('), -1)
                                    .section(QLatin1Char(')'), 0, 0)
                                    .section(QLatin1Char(' '), 0, 0);
        const QString suffix = pattern.mid(2);
        if (pattern.startsWith(QStringLiteral("*.")) && !suffix.isEmpty() && !suffix.contains(QLatin1Char('*'))) {
            return suffix;
        }
        return defaultSuffix;
    }
};

// The filters of a file dialog from "shown text|pattern|shown text|pattern...". The
// dialog shows each text exactly as given, patterns and all: the pattern is added in
// the form Qt reads it, and the dialog hides that added part.
inline QStringList NameFilters(const QString& shownAndPatterns) {
    const QStringList parts = shownAndPatterns.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    return filters;
}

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

// Long work shown in a progress window: nothing for work that ends quickly, a window
// with a bar (and "Abbrechen" where stopping is safe) for work that takes longer.
class Progress {
public:
    virtual ~Progress() = default;
    // done of total parts; keeps the windows painting. False once the user has
    // cancelled; the work must then stop and leave nothing half done.
    virtual bool step(long long done, long long total) = 0;
};

// Everything through which a command reaches the user or the desktop. The program
// uses the Qt implementation; tests script the answers.
// What an input query's text is for.
enum class InputUse { CollectionFile, Search };

class Platform {
public:
    virtual ~Platform() = default;

    virtual MsgResult messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) = 0;
    // The one-line input query with "OK" and "Abbrechen", at most 255 characters,
    // line breaks turned into blanks; nothing when cancelled. Text for the collection
    // file is fitted to it while typed; other text (a search) stays as typed. The field
    // starts with proposed, selected, so typing replaces it.
    virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt, InputUse use,
                                              const QString& proposed) = 0;
    // Shows the dialog; on a choice stores it in dialog.fileName and returns it.
    virtual std::optional<QString> execFileDialog(FileDialog& dialog) = 0;
    virtual void showModal(QDialog& window) = 0;
    // Opens a file or address with the application the desktop associates with it.
    virtual void openExternally(const QString& fileOrUrl) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    // Starts a progress window with this text; it closes when the result is destroyed.
    virtual std::unique_ptr<Progress> startProgress(const QString& text, bool cancellable) = 0;

    // Told, while an input query is open, of characters it left out of what was typed
    // because a collection file cannot hold them; the main window shows the message.
    std::function<void(const QString& message)> onRefusedCharacters;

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
