#include "widgets/focus_frame.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QWidget>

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
        const QColor c = FocusFrame::colour();
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), w), c);
        painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
        painter.fillRect(QRect(r.left(), r.top(), w, r.height()), c);
        painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
    }
};

// The control a person sees as focused: the combo box or spin box around its own line
// edit, not the line edit alone.
QWidget* Outermost(QWidget* focus) {
    QWidget* target = focus;
    while (QWidget* parent = target->parentWidget()) {
        if (parent->isWindow() || (parent->focusProxy() != target && !qobject_cast<QComboBox*>(parent))) break;
        target = parent;
    }
    return target;
}

}  // namespace

FocusFrame::FocusFrame(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("FocusFrameFollower"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

// The fields' dark blue text colour: 12:1 against the fields, 3.5:1 against the windows.
QColor FocusFrame::colour() { return QColor(0, 0, 64); }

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
