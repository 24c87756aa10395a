#pragma once

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

// Widgets laid out at absolute places (as drawn for the smallest window) that follow
// their window when it grows: each edge of a widget stays, or moves by half, three
// quarters or all of the growth. A share splits the growth between two panels side by
// side without a gap: the first one's far edge and the second one's near edge move by
// the same share.
class GrowingPlaces {
public:
    enum class Share { None, Half, ThreeQuarters, Whole };
    struct Edges {
        Share left = Share::None;
        Share top = Share::None;
        Share right = Share::None;
        Share bottom = Share::None;
    };

    // The widget's present geometry is its place at no growth.
    void add(QWidget* widget, Edges edges);
    // Places every widget for the growth beyond the smallest size (never below it).
    void place(QSize growth) const;

    // The places of a panel that holds one list: the list takes the panel's growth,
    // whatever stands below it moves down, edit fields widen, buttons in the right half
    // and a caption label above the list stay at the right edge.
    static GrowingPlaces ListPanel(QWidget& panel, QWidget& list);

private:
    struct Entry {
        QWidget* widget;
        QRect base;
        Edges edges;
    };
    std::vector<Entry> entries_;
};
