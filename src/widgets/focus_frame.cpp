#include "widgets/focus_frame.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Lies over its control, lets every click through and paints only the frame.
class FrameOverlay : public QWidget {
public:
    explicit FrameOverlay(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("FocusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int w = FocusFrame::kWidth;
        const QWidget* control = parentWidget();
        const QWidget* around = control->parentWidget() != nullptr ? control->parentWidget() : control;
        const QColor c = FocusFrame::colourOn(around->palette().color(around->backgroundRole()));
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
        painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
        painter.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
        painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
    }
};

// The control a person sees as focused: the combo box or spin box around its own line
// edit, not the line edit alone. Other parents that pass their focus on, as a row of
// buttons does to its first, are not the focused control.
QWidget* Outermost(QWidget* focus) {
    QWidget* parent = focus->parentWidget();
    const bool part =
        parent != nullptr && !parent->isWindow() &&
        (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr);
    return part ? parent : focus;
}

}  // namespace

FocusFrame::FocusFrame(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FocusFrameFollower"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

namespace {

// Relative luminance and contrast ratio as WCAG 2.1 defines them.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Where dark blue falls below 3:1 the background is dark enough for white to reach 6:1.
QColor FocusFrame::colourOn(const QColor& background) {
    const QColor darkBlue(0, 0, 64);
    return Contrast(darkBlue, background) >= 3.0 ? darkBlue : QColor(Qt::white);
}

void FocusFrame::install() {
    if (qApp->findChild<FocusFrame*>(QStringLiteral("FocusFrameFollower"), Qt::FindDirectChildrenOnly) == nullptr) {
        new FocusFrame(qApp);
    }
}

void FocusFrame::follow(QWidget* focus) {
    if (!target_.isNull()) target_->removeEventFilter(this);
    delete frame_.data();
    target_ = nullptr;
    // Menus and drop-down lists mark their current line themselves.
    if (focus == nullptr || focus->window()->windowType() == Qt::Popup) return;
    target_ = Outermost(focus);
    frame_ = new FrameOverlay(target_);
    target_->installEventFilter(this);
    place();
    frame_->show();
}

void FocusFrame::place() {
    if (target_.isNull() || frame_.isNull()) return;
    frame_->setGeometry(target_->rect());
    frame_->raise();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    // A list lays out its scroll bars and viewport anew; the frame stays on top of them.
    if (watched == target_ && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
                               event->type() == QEvent::LayoutRequest)) {
        place();
    }
    return QObject::eventFilter(watched, event);
}
