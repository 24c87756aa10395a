/*
 * Sets the look in two layers: a style, palette and default font for the whole application, then
 * changes to the widgets of a single window. The window layer walks the children that exist at the
 * time of the call, so a window must be filled before it is prepared; widgets added later get only
 * the application's look. Both Prepare functions end in ApplyWindowLook, which takes the focus
 * from tool buttons, so LetButtonsTakeTabFocus works only when called after them. KeepCaptionWhole
 * measures the box as it stands and therefore belongs after its size and font are settled.
 */
#include "widgets/look.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QToolButton>

#include "widgets/focus_frame.h"

namespace {

const QColor kWindow(62, 106, 151);
const QColor kField(177, 204, 248);
const QColor kFieldText(0, 0, 64);
// Narrow faces of the windows' substitute fonts (Arial's and DejaVu's), for a caption
// that the usual face cannot fit into its place.
const QStringList kNarrowFamilies{QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Nimbus Sans Narrow"),
                                  QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans Condensed")};
constexpr double kSmallestCaptionPoints = 6;

// The width beside the box that the caption may take.
int CaptionRoom(const QCheckBox& box) {
    // The style works out the contents area from this option, whose rectangle initFrom takes from
    // the box, so the result is only as final as the box's current size.
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).width();
}

}  // namespace

void ApplyApplicationLook() {
    // The macro declares a function of the global namespace, so this call must stay in a function
    // outside any namespace.
    Q_INIT_RESOURCE(tessarin);  // the pictures live in a static library
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, kWindow);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, kField);
    palette.setColor(QPalette::AlternateBase, kField);
    palette.setColor(QPalette::Text, kFieldText);
    palette.setColor(QPalette::Button, kWindow);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(48, 84, 143));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // A colour set without a group applies to the active, inactive and disabled states alike, so
    // the disabled colours must come after the general ones or be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 170, 195));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 170, 195));
    // Menu items and fields that cannot be used now must look it (Rückgängig with nothing to undo).
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    QApplication::setPalette(palette);

    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    QApplication::setFont(font);
    FocusFrame::install();
}

void ApplyWindowLook(QWidget& window) {
    for (auto* group : window.findChildren<QGroupBox*>()) {
        QFont bold = group->font();
        bold.setBold(true);
        group->setFont(bold);
        QPalette palette = group->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        group->setPalette(palette);
        // Children inherit the group's bold font, so each descendant gets an explicit normal
        // weight; one that was bold before loses that too.
        for (auto* child : group->findChildren<QWidget*>()) {
            QFont normal = child->font();
            normal.setBold(false);
            child->setFont(normal);
        }
    }
    for (auto* button : window.findChildren<QToolButton*>()) {
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
    }
    for (auto* combo : window.findChildren<QComboBox*>()) {
        QPalette palette = combo->palette();
        palette.setColor(QPalette::Text, Qt::black);
        combo->setPalette(palette);
        // Qt selects the first item added to an empty combo box; this undoes it. An earlier choice
        // is lost as well, so a window sets its initial values afterwards.
        combo->setCurrentIndex(-1);
    }
}

void LetButtonsTakeTabFocus(QWidget& window) {
    for (auto* button : window.findChildren<QToolButton*>()) button->setFocusPolicy(Qt::TabFocus);
}

void PrepareFixedWindow(QWidget& window, int width, int height, bool minimizeBox) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    // Replaces all earlier flags and hides a window that is already visible, so this comes before
    // showing it.
    window.setWindowFlags(flags);
    window.setFixedSize(width, height);
    ApplyWindowLook(window);
}

void PrepareGrowingWindow(QWidget& window, int width, int height) {
    window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window.resize(width, height);
    window.setMinimumSize(width, height);
    ApplyWindowLook(window);
}

void KeepCaptionWhole(QCheckBox& box) {
    const int room = CaptionRoom(box);
    const QFont usual = box.font();
    QFont narrow = usual;
    narrow.setFamilies(kNarrowFamilies);
    // At each size the usual face is tried before the narrow one: from 8 points the order is 8
    // usual, 8 narrow, 7.5 usual and so on down to 6 narrow. If none fits, or the font is sized in
    // pixels (pointSizeF is then -1), the box keeps its font.
    for (double points = usual.pointSizeF(); points >= kSmallestCaptionPoints; points -= 0.5) {
        for (QFont font : {usual, narrow}) {
            font.setPointSizeF(points);
            if (QFontMetrics(font, &box).horizontalAdvance(box.text()) <= room) {
                // A caption that fits as it is gets no font of its own, so the box goes on
                // following its parent's font.
                if (font != usual) box.setFont(font);
                return;
            }
        }
    }
}
