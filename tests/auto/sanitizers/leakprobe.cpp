// Leaks on purpose, where our code runs beneath a library's frames: in a slot that a Qt Quick
// signal runs ("quick") and in a widget's paint event on the offscreen platform ("paint").
// LeakSanitizer must report each one whatever tests/sanitizers/lsan.supp holds: a suppression
// that hid either would hide the project's own leaks in the same place.
#include <QApplication>
#include <QPaintEvent>
#include <QQuickItem>
#include <QWidget>

#include <cstring>

namespace {

// The sizes name the leaks in the report.
constexpr int kQuickLeakBytes = 4001;
constexpr int kPaintLeakBytes = 4002;

// Written through, so that the allocation stays; the last pointer to it is then dropped.
char *volatile g_block = nullptr;

__attribute__((noinline)) void leak(int bytes)
{
    g_block = new char[bytes];
    g_block[0] = 1;
    g_block = nullptr;
}

class LeakingWidget : public QWidget
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!painted)
            leak(kPaintLeakBytes);
        painted = true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
    if (quick) {
        QQuickItem item;
        QObject::connect(&item, &QQuickItem::widthChanged, [] { leak(kQuickLeakBytes); });
        item.setWidth(10);
        return 0;
    }
    LeakingWidget widget;
    widget.resize(40, 40);
    // The offscreen platform paints a widget that it shows at once, from within its own frames.
    widget.show();
    for (int i = 0; i < 100 && !widget.painted; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return widget.painted ? 0 : 2;
}
