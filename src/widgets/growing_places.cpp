/*
 * Remembers each added widget's geometry and works out its new one from how far the window has
 * grown. Widgets must be added while they stand at their drawn places, before place is called for
 * a resize. ListPanel picks the edge shares itself from where a panel's children stand around the
 * list.
 */
#include "widgets/growing_places.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace {

// Rounds down: growth 101 gives 50 for Half and 303 / 4 = 75 for ThreeQuarters. Equal shares give
// equal results, so neighbouring edges stay together.
int Part(GrowingPlaces::Share share, int growth) {
    switch (share) {
        case GrowingPlaces::Share::Half:
            return growth / 2;
        case GrowingPlaces::Share::ThreeQuarters:
            return growth * 3 / 4;
        case GrowingPlaces::Share::Whole:
            return growth;
        default:
            return 0;
    }
}

}  // namespace

void GrowingPlaces::add(QWidget* widget, Edges edges) { entries_.push_back({widget, widget->geometry(), edges}); }

void GrowingPlaces::place(QSize growth) const {
    const int dx = std::max(growth.width(), 0);
    const int dy = std::max(growth.height(), 0);
    // Worked out from base, not from the present geometry, so repeated calls do not add up and
    // shrinking restores the old places.
    for (const Entry& e : entries_) {
        const int left = e.base.left() + Part(e.edges.left, dx);
        const int top = e.base.top() + Part(e.edges.top, dy);
        // Uses left + width because QRect::right() is one less: left 10, width 100 and 40 of
        // growth give 150, so the width becomes 140.
        const int right = e.base.left() + e.base.width() + Part(e.edges.right, dx);
        const int bottom = e.base.top() + e.base.height() + Part(e.edges.bottom, dy);
        e.widget->setGeometry(left, top, right - left, bottom - top);
    }
}

GrowingPlaces GrowingPlaces::ListPanel(QWidget& panel, QWidget& list) {
    constexpr Share whole = Share::Whole;
    GrowingPlaces places;
    const QRect at = list.geometry();
    const int middle = panel.width() / 2;
    for (QObject* child : panel.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) continue;
        const QRect g = widget->geometry();
        if (widget == &list) {
            places.add(widget, {.right = whole, .bottom = whole});
        } else if (g.top() >= at.bottom()) {
            const bool widens = qobject_cast<QLineEdit*>(widget) != nullptr || qobject_cast<QComboBox*>(widget);
            // Such a button moves both side edges and keeps its width; a field moves its right
            // edge alone.
            const bool keepsRight = qobject_cast<QAbstractButton*>(widget) != nullptr && g.left() >= middle;
            places.add(widget, {.left = keepsRight ? whole : Share::None,
                                .top = whole,
                                .right = widens || keepsRight ? whole : Share::None,
                                .bottom = whole});
        } else if (g.bottom() < at.top() && g.left() >= middle) {
            places.add(widget, {.left = whole, .right = whole});
        }
    }
    return places;
}
