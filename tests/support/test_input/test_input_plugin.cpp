// A Qt input plugin for tests of the real program: loaded through Qt's documented
// QT_QPA_GENERIC_PLUGINS, it plays a person at the keyboard and mouse of the running
// program, so the program itself needs no hook for tests. The text after the plugin's
// key names a script file, one command a line:
//   type <widget> <text>   selects all in the widget of that object name, then types
//   click <widget>         a left click in the middle of the widget
//   press <keys>           a key with its modifiers ("Ctrl+L", "Return") to the widget
//                          that has the focus
//   keys <text>            types the text into the widget that has the focus
//   done <file>            writes the file: everything before has been done
// A command that opens a modal dialog goes on in the dialog: the script is played on
// from the dialog's own event loop.
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* FindWidget(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (top->objectName() == name) return top;
        if (auto* found = top->findChild<QWidget*>(name)) return found;
    }
    return nullptr;
}

class ScriptPlayer : public QObject {
public:
    explicit ScriptPlayer(const QString& scriptPath) {
        QFile script(scriptPath);
        if (script.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : script.readAll().split('\n')) {
                if (!line.trimmed().isEmpty()) lines_ << QString::fromUtf8(line);
            }
        }
        QTimer::singleShot(100, this, [this] { step(); });
    }

private:
    void step() {
        while (!lines_.isEmpty()) {
            const QString line = lines_.constFirst();
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            const QString target = line.section(QLatin1Char(' '), 1, 1);
            const QString rest = line.section(QLatin1Char(' '), 2);
            if (command == QStringLiteral("done")) {
                QFile done(target);
                if (done.open(QIODevice::WriteOnly)) done.write("done\n");
                lines_.removeFirst();
                continue;
            }
            if (command == QStringLiteral("press") || command == QStringLiteral("keys")) {
                QWidget* focus = QApplication::focusWidget();
                if (focus == nullptr) break;
                lines_.removeFirst();
                if (command == QStringLiteral("keys")) {
                    QTest::keyClicks(focus, line.section(QLatin1Char(' '), 1));
                    continue;
                }
                // Played on from a modal dialog's loop, should the key open one.
                QTimer::singleShot(50, this, [this] { step(); });
                const QKeyCombination key = QKeySequence::fromString(target)[0];
                QTest::keyClick(focus, key.key(), key.keyboardModifiers());
                return;
            }
            QWidget* widget = FindWidget(target);
            if (widget == nullptr || !widget->isEnabled()) break;  // the window is not there yet
            lines_.removeFirst();
            if (command == QStringLiteral("type")) {
                widget->setFocus();
                QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(widget, rest);
            } else if (command == QStringLiteral("click")) {
                QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
            }
        }
        if (!lines_.isEmpty()) QTimer::singleShot(50, this, [this] { step(); });
    }

    QStringList lines_;
};

}  // namespace

class TestInputPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "test_input.json")
public:
    QObject* create(const QString& key, const QString& scriptPath) override {
        if (key.compare(QStringLiteral("tessarintestinput"), Qt::CaseInsensitive) != 0) return nullptr;
        return new ScriptPlayer(scriptPath);
    }
};

#include "test_input_plugin.moc"
