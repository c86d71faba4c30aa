#pragma once

#include <QBoxLayout>
#include <QFrame>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QVector>

namespace LS {

class PeerView;

// Keeps the camera strip's slots in strip order: the seats, and a placeholder for each
// seat that is out on the canvas, so that it comes back to the same place. Up to the
// room's stage count the slots are centred; beyond it they run on to the right.
class CameraViewLayout : public QObject
{
    Q_OBJECT

public:
    // The empty slot of a seat on the canvas, keyed by the seat's uid. Its border shows
    // while a dragged seat hovers over the strip.
    class PeerViewPlaceholder : public QFrame
    {
    public:
        PeerViewPlaceholder(int position, uint uid, const QSize &size);

        int position() const { return m_position; }
        uint uid() const { return m_uid; }
        void setBorderEnabled(bool enabled);

    protected:
        void hideEvent(QHideEvent *event) override;

    private:
        int m_position;
        uint m_uid;
    };

    explicit CameraViewLayout(QWidget *scrollWidget);

    void addPeerViewWidget(QWidget *widget);
    void insertPeerViewWidget(int index, QWidget *widget);
    // Before the first slot of a later strip position; equal positions go after.
    void insertPeerViewWidgetForPosition(int position, QWidget *widget);
    bool removePeerViewWidget(QWidget *widget);
    void replacePeerViewWidget(QWidget *from, QWidget *to, Qt::FindChildOptions options);
    void setDirection(QBoxLayout::Direction direction);
    void setOutLayoutHeadSpacing();

    void addPlaceholder(PeerView *view);
    void removePlaceholder(uint uid);
    // In the scroll widget; (0, 0) without a placeholder.
    QPoint getPlaceholderPos(uint uid) const;
    void replacePlaceholderTo(PeerView *view);
    void addPeerViewToPlaceholder(PeerView *view);
    void replacePeerViewToPlaceholder(PeerView *view);
    // Slot uids in strip order, without 0 (the teacher seat before the teacher came).
    QVector<uint> getAllPeerViewUID() const;
    // The teacher seat's placeholder, made while it waited under 0, now under the teacher.
    void updateTeacherPlaceHolder(uint uid);
    void adjustPeerViews();
    void showPlaceHolderBorder(uint uid);
    void hidePlaceHolderBorder(uint uid);
    int getMaxStageCount() const;

    int memberCount() const { return m_members.size(); }
    PeerViewPlaceholder *placeholder(uint uid) const { return m_placeholders.value(uid); }
    // The seats and placeholders in strip order.
    QVector<QWidget *> slotWidgets() const;

private:
    bool leftToRight() const;
    void takeLeadingSpacer();
    void putLeadingStretch();

    QBoxLayout *m_outer;
    QBoxLayout *m_inner;
    QSet<QWidget *> m_members;
    QMap<uint, PeerViewPlaceholder *> m_placeholders;
    bool m_replacing = false;
    int m_maxStageCount = 8;
};

} // namespace LS
