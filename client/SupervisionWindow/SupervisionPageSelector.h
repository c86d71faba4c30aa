/*
 * Lets the user step through the pages, keeping its own copy of the page number and count.
 */
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

class SupervisionCourseManager;

// The supervision window's page selector: previous button, "page/ total", next button.
class SupervisionPageSelector : public QFrame
{
    Q_OBJECT
public:
    explicit SupervisionPageSelector(SupervisionCourseManager *manager, QWidget *parent = nullptr);

    void setRichText();
    void setBtnState();

    int currentPage() const { return m_currentPage; }
    int totalPage() const { return m_totalPage; }

signals:
    void previousPage();
    void nextPage();

public slots:
    void onPrevBtnClicked();
    void onNextBtnClicked();
    void updatePageSelector(int currentPage, int totalPage);

private:
    // Both start at 0, meaning no pages known; m_currentPage counts from 0, so with pages its
    // highest value is m_totalPage - 1.
    int m_totalPage = 0;
    int m_currentPage = 0;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_prevBtn = nullptr;
    QPushButton *m_nextBtn = nullptr;
};

} // namespace LS
