#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QIntValidator;
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

class CustomLineEdit;

// The page bar of a web courseware window: previous, the page edit, the total, next.
// It only reports; the window moves the page.
class H5CWToolbar : public QFrame
{
    Q_OBJECT
public:
    explicit H5CWToolbar(QWidget *parent = nullptr);

    void SetCurrState(bool state) { m_currState = state; }
    void SetTotalPages(int total);
    void SetCurrentPage(int page);

    int totalPages() const { return m_totalPages; }
    int currentPage() const { return m_currentPage; }
    CustomLineEdit *pageEdit() const { return m_pageEdit; }
    QLabel *totalLabel() const { return m_totalLabel; }
    QPushButton *prevButton() const { return m_prevButton; }
    QPushButton *nextButton() const { return m_nextButton; }

signals:
    void signal_preClicked();
    void signal_nextClicked();
    void signal_pageChanged(int page);

private:
    bool m_currState = true;
    int m_totalPages = 0;
    int m_currentPage = 0;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QLabel *m_totalLabel = nullptr;
    CustomLineEdit *m_pageEdit = nullptr;
    QIntValidator *m_validator = nullptr;
};

} // namespace LS
