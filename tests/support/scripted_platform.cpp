/*
 * Answers the program's dialogs from a queue that a test fills beforehand. The expect methods
 * append entries; a call that would ask the user describes itself, takes the front entry through
 * next(), compares the details and returns the stored answer. One queue serves all kinds of
 * dialog, so their order across kinds is checked too. A mismatch is recorded as a test failure
 * without stopping, and the program still gets an answer to go on with. Clipboard texts and
 * progress windows stay outside the queue.
 */
#include "support/scripted_platform.h"

#include <gtest/gtest.h>
#include <QDialog>

namespace {

// Shows the enum values as plain numbers, in the same form for the expected and the actual
// message, so the two can be compared in the failure text.
QString Describe(MsgButtons buttons, MsgIcon icon) {
    return QStringLiteral(" [buttons %1, icon %2]").arg(static_cast<int>(buttons)).arg(static_cast<int>(icon));
}

}  // namespace

// Names each expectation left over, where done() only tells that there are some.
ScriptedPlatform::~ScriptedPlatform() {
    for (const auto& e : expected_) ADD_FAILURE() << "expected but never happened: " << e.text.toStdString();
}

void ScriptedPlatform::expectMessage(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon,
                                     MsgResult answer) {
    expected_.push_back(
        {.kind = Kind::Message, .text = text, .caption = caption, .buttons = buttons, .icon = icon, .answer = answer});
}

void ScriptedPlatform::expectPlainMessage(const QString& text) {
    expectMessage(text, kApplicationTitle, MsgButtons::Ok, MsgIcon::None);
}

void ScriptedPlatform::expectErrorReport(const QString& text) {
    expectMessage(text, kApplicationTitle, MsgButtons::Ok, MsgIcon::Stop);
}

// Buttons keep the default of Ok, so apart from the looser text comparison this asks for the same
// box as expectErrorReport.
void ScriptedPlatform::expectErrorReportContaining(const QString& part) {
    expected_.push_back(
        {.kind = Kind::Message, .text = part, .caption = kApplicationTitle, .icon = MsgIcon::Stop, .textIsPart = true});
}

// Without an answer the query returns nothing, as when cancelled; an empty string is an answer of
// its own.
void ScriptedPlatform::expectInput(const QString& caption, const QString& prompt, std::optional<QString> answer) {
    expected_.push_back({.kind = Kind::Input, .text = prompt, .caption = caption, .textAnswer = answer});
}

void ScriptedPlatform::expectFileDialog(const QString& title, std::optional<QString> answer, const QString& filter) {
    expected_.push_back({.kind = Kind::FileDialog, .text = title, .textAnswer = answer, .filter = filter});
}

void ScriptedPlatform::expectModal(const QString& objectName, std::function<void(QDialog&)> whileShown) {
    expected_.push_back({.kind = Kind::Modal, .text = objectName, .whileShown = std::move(whileShown)});
}

void ScriptedPlatform::expectOpenExternally(const QString& target) {
    expected_.push_back({.kind = Kind::OpenExternally, .text = target});
}

// Takes the front entry off even when its kind is wrong, so one wrong call uses up one
// expectation. With Input and Message queued, a message call drops the Input entry, records a
// failure and gets nothing; the Message entry stays for the next call. Comparing text and other
// details is left to the caller.
std::optional<ScriptedPlatform::Expected> ScriptedPlatform::next(Kind kind, const QString& description) {
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected: " << description.toStdString();
        return std::nullopt;
    }
    // Copied, because pop_front destroys the element. The copy also lets a modal's callback queue
    // or use up further expectations while it runs.
    Expected e = expected_.front();
    expected_.pop_front();
    if (e.kind != kind) {
        ADD_FAILURE() << "expected " << e.text.toStdString() << " but got: " << description.toStdString();
        return std::nullopt;
    }
    return e;
}

MsgResult ScriptedPlatform::messageBox(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) {
    const QString description =
        QStringLiteral("message \"%1\" caption \"%2\"").arg(text, caption) + Describe(buttons, icon);
    const auto e = next(Kind::Message, description);
    // After a failed match the program still needs a reply: Ok where that is the sole button,
    // otherwise No.
    if (!e) return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    const bool textMatches = e->textIsPart ? text.contains(e->text) : text == e->text;
    if (!textMatches || caption != e->caption || buttons != e->buttons || icon != e->icon) {
        ADD_FAILURE() << "expected message \"" << e->text.toStdString() << "\" caption \"" << e->caption.toStdString()
                      << "\"" << Describe(e->buttons, e->icon).toStdString() << "\n got " << description.toStdString();
    }
    return e->answer;
}

std::optional<QString> ScriptedPlatform::inputQuery(const QString& caption, const QString& prompt, InputUse,
                                                    const QString& proposed) {
    // Stored before the queue is asked, so lastProposedInput() is right even for an unexpected
    // query.
    lastProposedInput_ = proposed;
    const auto e = next(Kind::Input, QStringLiteral("input \"%1\" / \"%2\"").arg(caption, prompt));
    if (!e) return std::nullopt;
    EXPECT_EQ(caption.toStdString(), e->caption.toStdString());
    EXPECT_EQ(prompt.toStdString(), e->text.toStdString());
    // The program gets at most 255 characters: of an answer with 300, the last 45 are cut off.
    if (e->textAnswer) return e->textAnswer->left(255);
    return std::nullopt;
}

std::optional<QString> ScriptedPlatform::execFileDialog(FileDialog& dialog) {
    // Kept now because dialog.fileName is overwritten with the chosen path further down.
    lastProposed_ = dialog.fileName;
    const auto e = next(Kind::FileDialog, QStringLiteral("file dialog \"%1\"").arg(dialog.title));
    if (!e) return std::nullopt;
    EXPECT_EQ(dialog.title.toStdString(), e->text.toStdString());
    // Cancelling leaves before the dialog is changed, so the caller's name and filter stay as they
    // were.
    if (!e->textAnswer) return std::nullopt;
    if (!e->filter.isEmpty()) {
        // The test names the filter as the dialog shows it.
        const QString entry = dialog.filterEntry(e->filter);
        EXPECT_FALSE(entry.isEmpty()) << "no such filter: " << e->filter.toStdString();
        dialog.selectedFilter = entry;
    }
    // A filter already selected wins over the first in the list. value(0) gives an empty text when
    // the list has no filters, where indexing would be out of range.
    const QString shown = dialog.selectedFilter.isEmpty() ? dialog.filters.value(0) : dialog.selectedFilter;
    QString chosen = *e->textAnswer;
    // Looks at the last part of the path only, since a folder may hold a dot: "/tmp/a.b/liste"
    // counts as typed without extension and, when saving with the suffix "csv", becomes
    // "/tmp/a.b/liste.csv". "/tmp/liste.txt" stays as it is.
    const bool typedWithoutExtension = !chosen.section(QLatin1Char('/'), -1).contains(QLatin1Char('.'));
    if (dialog.kind == FileDialog::Kind::Save && typedWithoutExtension) {
        chosen += QLatin1Char('.') + dialog.suffixFor(shown);
    }
    // The dialog was passed by reference, so the caller can read the filter and the name in use
    // from it as well as from the returned path.
    dialog.selectedFilter = shown;
    dialog.fileName = chosen;
    return chosen;
}

// Uses show() rather than exec(), so no event loop of the dialog's own waits for input: the
// callback does its work on the visible window, and the window is hidden when it returns. An
// unexpected window is never shown.
void ScriptedPlatform::showModal(QDialog& window) {
    const auto e = next(Kind::Modal, QStringLiteral("window %1").arg(window.objectName()));
    if (!e) return;
    EXPECT_EQ(window.objectName().toStdString(), e->text.toStdString());
    window.show();
    if (e->whileShown) e->whileShown(window);
    window.hide();
}

void ScriptedPlatform::openExternally(const QString& fileOrUrl) {
    const auto e = next(Kind::OpenExternally, QStringLiteral("open %1").arg(fileOrUrl));
    if (e) {
        EXPECT_EQ(fileOrUrl.toStdString(), e->text.toStdString());
    }
}

void ScriptedPlatform::setClipboardText(const QString& text) { clipboard_ = text; }

// Holds one request; a second call before a matching window has started replaces the first.
void ScriptedPlatform::cancelProgress(const QString& text, int afterSteps) { cancelAt_ = {text, afterSteps}; }

namespace {

// One progress window. It counts its own steps to find the moment of cancelling and adds them to
// the platform's total through a reference, so it must not outlive the platform.
class ScriptedProgress : public Progress {
public:
    ScriptedProgress(int& steps, std::optional<int> cancelAt) : steps_(steps), cancelAt_(cancelAt) {}
    bool step(long long done, long long total) override {
        EXPECT_LE(done, total) << "a progress step past its total";
        // Compared before counting, which makes the number zero-based: with cancelAt_ 2 the first
        // two calls return true and the third false. From then on it stays false, even if the
        // program keeps reporting steps.
        if (cancelAt_ && mine_ >= *cancelAt_) cancelled_ = true;
        ++mine_;
        ++steps_;
        return !cancelled_;
    }

private:
    int& steps_;
    std::optional<int> cancelAt_;
    int mine_ = 0;
    bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<Progress> ScriptedPlatform::startProgress(const QString& text, bool cancellable) {
    progressWindows_ << text + (cancellable ? QStringLiteral(" [Abbrechen]") : QString());
    std::optional<int> cancelAt;
    if (cancelAt_ && cancelAt_->first == text) {
        EXPECT_TRUE(cancellable) << "cancelling a progress window without \"Abbrechen\": " << text.toStdString();
        cancelAt = cancelAt_->second;
        // The request is used up by the first window with its text; later ones with the same text
        // run through.
        cancelAt_.reset();
    }
    return std::make_unique<ScriptedProgress>(progressSteps_, cancelAt);
}
