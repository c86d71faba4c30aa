// The least a Qt widgets program does to show a window: the baseline for the client's
// start-up time. Prints "shown" once the window is shown.
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class Window : public QWidget
{
protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        std::puts("shown");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(332, 458);
    window.show();
    return app.exec();
}
