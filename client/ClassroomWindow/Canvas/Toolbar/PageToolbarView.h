#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QIntValidator;
class QLabel;
class QPropertyAnimation;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class CustomLineEdit;

// The page bar of paged content: previous and next, the current page (editable) and the
// total. Pages count from 1. The bar only reports what the user asks for; its owner
// moves the content and then confirms with setCurrentPage().
class PageToolbarView : public QFrame
{
    Q_OBJECT
public:
    explicit PageToolbarView(QWidget *parent);

    // False when the total is already shown.
    bool setTotalPage(int total);
    // False for a page outside 1..total or the page already shown.
    bool setCurrentPage(int page);
    int getTotalPage() const { return m_totalPage; }
    int getCurrentPage() const { return m_currentPage; }

signals:
    void currentPageChanged(int page);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void requestPage(int page);
    void onReturnPressed();
    void focusParent();

    int m_totalPage = 0;
    int m_currentPage = 0;
    QLabel *m_totalLabel = nullptr;
    CustomLineEdit *m_pageEdit = nullptr;
    QIntValidator *m_pageValidator = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPropertyAnimation *m_fadeIn = nullptr;
    QPropertyAnimation *m_fadeOut = nullptr;
};

} // namespace LS
