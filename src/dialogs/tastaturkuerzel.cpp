#include "dialogs/tastaturkuerzel.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <algorithm>

#include "export/aux_texts.h"
#include "ui_tastaturkuerzel.h"
#include "widgets/look.h"

namespace {

// Where the keys' column starts, from the rows' left edge; the commands' dots end there.
constexpr int kKeyColumn = 168;
// Room between the table's edge and its text, so the focus frame covers no letter.
constexpr int kInset = 3;
// The height the 25 rows share.
constexpr int kRowsHeight = 345;

// The height of a line of text as a text field sets it: a negative leading adds nothing.
int RowHeight(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.height() + std::max(0, metrics.leading());
}

// Draws a row as two plain columns of text, where the two columns always stood: no
// highlight, no padding.
class PairDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect row = option.rect;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        // The commands stand a pixel lower than the keys.
        painter->drawText(QRect(row.left(), row.top() + 1, kKeyColumn, row.height()), flags,
                          index.data(Qt::DisplayRole).toString());
        painter->drawText(QRect(row.left() + kKeyColumn, row.top(), row.width() - kKeyColumn, row.height()), flags,
                          index.data(TFTastaturkuerzel::kKeyRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), RowHeight(option.font)};
    }
};

// The rows with room around them, so the focus frame along the edge covers no letter.
class PairTable : public QListWidget {
public:
    explicit PairTable(QWidget* parent) : QListWidget(parent) {
        setObjectName(QStringLiteral("LVTastaturkuerzel"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::NoSelection);
        setViewportMargins(kInset, kInset, kInset, kInset);
    }
};

// The largest font of at most 10 pixels in which every row fits; fonts with a wide
// line spacing need a pixel less.
QFont FittedFont(QFont font, int rowCount) {
    for (int pixels = 10; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).lineSpacing() * rowCount <= kRowsHeight) break;
    }
    return font;
}

// "[ STRG ] + [ N ]" is read as "STRG + N": a screen reader would spell out the brackets.
QString SpokenKey(QString key) { return key.remove(QLatin1Char('[')).remove(QLatin1Char(']')).simplified(); }

void Fill(QListWidget* table, const std::vector<std::string>& actions, const std::vector<std::string>& keys) {
    table->setFont(FittedFont(table->font(), static_cast<int>(actions.size())));
    table->setItemDelegate(new PairDelegate(table));
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, QColor(62, 106, 151));
    palette.setColor(QPalette::Text, Qt::white);
    table->setPalette(palette);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const QString action = QString::fromStdString(actions[i]);
        const QString key = QString::fromStdString(keys[i]);
        auto* row = new QListWidgetItem(action, table);
        row->setData(TFTastaturkuerzel::kKeyRole, key);
        if (action.isEmpty()) {
            row->setFlags(Qt::NoItemFlags);  // a gap between groups: no stop for the arrow keys
            continue;
        }
        QString command = action;
        while (command.endsWith(QLatin1Char('.'))) command.chop(1);
        row->setData(Qt::AccessibleTextRole, command + QStringLiteral(": ") + SpokenKey(key));
    }
    table->setCurrentRow(0);
}

}  // namespace

TFTastaturkuerzel::TFTastaturkuerzel(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFTastaturkuerzel>()) {
    ui->setupUi(this);
    PrepareFixedWindow(*this, 337, 421, false);
    auto* table = new PairTable(this);
    // The commands start at 16, 24 and the keys at 184, 23, where they always stood.
    table->setGeometry(16 - kInset, 23 - kInset, 313 + 2 * kInset, 346 + 2 * kInset);
    table->setAccessibleName(QStringLiteral("Tastaturkürzel"));
    Fill(table, ShortcutActionLines(), ShortcutKeyLines());
    connect(ui->SpeedButton1, &QAbstractButton::clicked, this, &TFTastaturkuerzel::SpeedButton1Click);
}

TFTastaturkuerzel::~TFTastaturkuerzel() = default;

void TFTastaturkuerzel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}
