#pragma once

#include "Common/Sync/BaseCmd.h"

#include <QFrame>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

namespace LS {

// One row of a bookmark list: the label, an edit and a delete button. Every signal
// carries the bookmark's position, whatever the row's place in the list.
class BookmarkItem : public QFrame
{
    Q_OBJECT
public:
    BookmarkItem(const CWBookmarkItem &item, int height, QWidget *parent);

    // Elided at the right, with the whole text as tooltip, when wider than the label.
    void SetText(const QString &text);
    CWBookmarkItem GetItemData() const { return m_item; }

    void SetNormalState();
    void SetHoverState();

signals:
    void signal_editClicked(int pos);
    void signal_deleteClicked(int pos);
    void signal_itemClicked(int pos);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setBackground(const QColor &color);

    CWBookmarkItem m_item;
    QLabel *m_label = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};

} // namespace LS
