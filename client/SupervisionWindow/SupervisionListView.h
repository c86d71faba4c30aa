#pragma once

#include "Http/Course/SupervisionCourseInfo.h"

#include "IPeeker.h"

#include <QImage>
#include <QList>
#include <QListView>

namespace LS {

class SupervisionCourseManager;
class SupervisionListDelegate;
class SupervisionListModel;
class SupervisionPeekerService;

// The grid of live tiles of the page on show. As the peeker's video sink it turns each
// frame into a tile-sized picture on the library's thread and hands it to the GUI
// thread, which repaints only that teacher's tile.
class SupervisionListView : public QListView, public Zontra::IPeekerFilter
{
    Q_OBJECT
public:
    SupervisionListView(SupervisionCourseManager *manager,
                        SupervisionPeekerService *service,
                        QWidget *parent = nullptr);

    static QSize itemSize() { return QSize(160, 120); }
    static int itemSpacing() { return 4; }
    // An I420 frame as an ARGB picture of the target size (null for an unusable frame
    // or target).
    static QImage frameToImage(const Zontra::VideoFrame &frame, const QSize &target);

    int write(uint32_t uid, uint32_t roomId, const Zontra::VideoFrame &frame) override;
    void updateIndexRect(const QModelIndex &index);

    SupervisionListModel *listModel() const { return m_model; }
    SupervisionListDelegate *listDelegate() const { return m_delegate; }

signals:
    void courseSelected(QString courseId);
    void writeImage(uint uid, uint roomId, QImage image);

public slots:
    void onCourseImageRemoved(uint uid, uint roomId);
    void updateMouseLeaveIndex(QModelIndex index);
    void onIndexClicked(QModelIndex index);
    void pageChanged(QList<LS::SupervisionCourseInfo> courses);
    void onWriting(uint uid, uint roomId, QImage image);

protected:
    void leaveEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void markOpenClass();

    SupervisionListModel *m_model = nullptr;
    SupervisionListDelegate *m_delegate = nullptr;
    const QSize m_itemSize;
};

} // namespace LS
