#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

class CustomEditBox;

// The cloud-drive page's option bar: upload, new folder and delete, the name search
// and refresh.
class FileSystemOptionWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemOptionWidget(QWidget *parent = nullptr);

    // Upload and new folder: not in the public area, not while a search narrows the rows.
    void setInoperable();
    void setOperable();
    void setCreateBtnEnabled(bool enabled);
    // The delete button shows while rows are ticked.
    void setDeleteBtnEnabledHidden(bool enabled);
    void clearFilterEdit();
    // The bar as the main window's page shows it, under the page's title.
    void setTitle();

    QPushButton *uploadBtn() const { return m_uploadBtn; }
    QPushButton *createBtn() const { return m_createBtn; }
    QPushButton *deleteBtn() const { return m_deleteBtn; }
    QPushButton *refreshBtn() const { return m_refreshBtn; }
    CustomEditBox *searchBox() const { return m_searchBox; }
    QLabel *titleLabel() const { return m_title; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeButton(const char *icon, const char *textId, const char *objectName);

    QPushButton *m_uploadBtn = nullptr;
    QPushButton *m_createBtn = nullptr;
    QPushButton *m_deleteBtn = nullptr;
    CustomEditBox *m_searchBox = nullptr;
    QPushButton *m_refreshBtn = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace LS
