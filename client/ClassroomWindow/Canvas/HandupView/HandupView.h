#pragma once

#include "ZontraTypes.h"

#include <QFrame>
#include <QMap>

class QPushButton;
class QScrollArea;
class QTimer;

namespace LS {

class HandupItem;
class HandupItemAnimationsSequence;

// The teacher's list of raised hands, floating over the canvas. Entries stand in order
// of arrival; the list grows to six entries, or fifteen when expanded with its
// drop-down button, and scrolls beyond. While the pointer is on it nothing goes away;
// a second after the pointer has left, the list clears and hides.
class HandupView : public QFrame
{
    Q_OBJECT

public:
    explicit HandupView(QWidget *parent);
    ~HandupView() override;

    void onUserHandup(const Zontra::UserInfo &info);

    static int expandedViewHeight();
    static int collapsedViewHeight();
    bool expanded() const;
    bool collapsed() const { return !expanded(); }

public slots:
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserMicStateChange(uint uid, bool set);

private slots:
    void onItemApplyAnimation(LS::HandupItem *item);
    void clearAll();
    void OnScrollBarValueChanged(int value);
    void OnScrollBarRangeChanged(int min, int max);
    void onScrollUpBtnClicked();
    void onScrollDownBtnClicked();
    void resizeOnDropDownBtnClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void AddItem(const Zontra::UserInfo &info);
    void createHandupItem(const Zontra::UserInfo &info);
    void ResizeOnItemAdded();
    void adjustDropDownBtnState();
    void setScrollBtnState();
    void onItemDestroyed(uint uid, HandupItem *item);

    QMap<uint, HandupItem *> m_items;
    QScrollArea *m_scrollArea;
    QFrame *m_listFrame;
    QPushButton *m_scrollUpButton;
    QPushButton *m_scrollDownButton;
    QPushButton *m_dropDownButton;
    HandupItemAnimationsSequence *m_sequence;
    QTimer *m_leaveTimer;
};

} // namespace LS
