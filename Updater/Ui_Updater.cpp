/*
 * Builds the updater's form in code. setupUi creates the widgets at fixed pixel positions, with no
 * layouts, sets the starting captions and shows the first page. The pages share one stack, while
 * the window buttons sit outside it and stay visible on each page.
 */
#include "Ui_Updater.h"

#include "MyProgress.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Creates a named child at a fixed place in its parent. The object name is what style sheet
// selectors such as QLabel#lbResultIcon match, so renaming a widget can lose its styling.
template<typename T> T *Make(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QWidget *MakePage(QStackedWidget *stack, const char *name)
{
    // Created without a parent because addWidget hands the page to the stack, which then owns it.
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    stack->addWidget(page);
    return page;
}

} // namespace

// Must run once before any of the widget pointers is used. Qt's parent chain owns the widgets, so
// nothing here needs deleting.
void Ui_Updater::setupUi(QMainWindow *window)
{
    window->setObjectName(QStringLiteral("Updater"));
    window->resize(680, 397);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    // Starts at y 50, which leaves the strip above free for the minimise and close buttons.
    stackedWidget = Make<QStackedWidget>(centralWidget, "stackedWidget", {0, 50, 680, 331});

    stCheckUpdate = MakePage(stackedWidget, "stCheckUpdate");
    lbLogo = Make<QLabel>(stCheckUpdate, "lbLogo", {276, 10, 128, 128});
    lbName = Make<QLabel>(stCheckUpdate, "lbName", {225, 160, 230, 20});
    lbName->setAlignment(Qt::AlignCenter);
    lbUpdateInfo = Make<QLabel>(stCheckUpdate, "lbUpdateInfo", {145, 190, 390, 41});
    lbUpdateInfo->setAlignment(Qt::AlignCenter);
    btnNotUpdate = Make<QPushButton>(stCheckUpdate, "btnNotUpdate", {154, 260, 151, 51});
    btnUpdate = Make<QPushButton>(stCheckUpdate, "btnUpdate", {370, 260, 151, 51});
    // Lies partly over the two buttons above (x 250 to 430 against 154 to 305 and 370 to 521), so
    // it should not be shown together with them.
    btnReCheckUpdate = Make<QPushButton>(stCheckUpdate, "btnReCheckUpdate", {250, 260, 180, 48});

    stUpdating = MakePage(stackedWidget, "stUpdating");
    lbBigIcon = Make<QLabel>(stUpdating, "lbBigIcon", {270, 10, 128, 128});
    lbUpdatePercent = Make<QLabel>(stUpdating, "lbUpdatePercent", {210, 150, 231, 31});
    lbUpdatePercent->setAlignment(Qt::AlignCenter);
    progressBar = Make<LS::MyProgress>(stUpdating, "progressBar", {70, 190, 520, 8});
    lb_update_text = Make<QLabel>(stUpdating, "lb_update_text", {140, 220, 381, 95});
    // The update log comes from the update information: shown as it is, never as markup.
    lb_update_text->setTextFormat(Qt::PlainText);
    lb_update_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lb_update_text->setWordWrap(true);

    stUpdateResult = MakePage(stackedWidget, "stUpdateResult");
    lbResultIcon = Make<QLabel>(stUpdateResult, "lbResultIcon", {130, 50, 106, 106});
    lbUpdateResult = Make<QLabel>(stUpdateResult, "lbUpdateResult", {280, 70, 191, 41});
    lbResultText = Make<QLabel>(stUpdateResult, "lbResultText", {280, 130, 331, 21});
    btnResult = Make<QPushButton>(stUpdateResult, "btnResult", {240, 252, 161, 51});

    btnMin = Make<QPushButton>(centralWidget, "btnMin", {610, 10, 25, 25});
    btnClose = Make<QPushButton>(centralWidget, "btnClose", {640, 10, 25, 25});

    window->setCentralWidget(centralWidget);
    // Runs after the widgets exist, since it writes to their pointers.
    retranslateUi(window);
    stackedWidget->setCurrentIndex(0);
}

void Ui_Updater::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QStringLiteral("FolimoUpdate"));
    btnNotUpdate->setText(QStringLiteral("暂不更新"));
    btnUpdate->setText(QStringLiteral("立即升级"));
    btnReCheckUpdate->setText(QStringLiteral("重新检测"));
    lbUpdatePercent->setText(QStringLiteral("正在更新：0%"));
}
