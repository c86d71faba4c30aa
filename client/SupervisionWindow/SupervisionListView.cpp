/*
 * Sets up the grid of tiles and carries pictures and page data into it. A frame enters write() on
 * the peeker's thread, is converted and scaled by frameToImage(), and crosses to the GUI thread
 * through the writeImage signal, where onWriting() stores it in the delegate and repaints one
 * tile. Page data from the manager goes into the model instead, and the model's reset brings
 * markOpenClass() to place the border. A click travels from the delegate through onIndexClicked()
 * and leaves as courseSelected.
 */
#include "SupervisionListView.h"

#include "Peeker/SupervisionPeekerService.h"
#include "SupervisionCourseManager.h"
#include "SupervisionListDelegate.h"
#include "SupervisionListModel.h"
#include "SupervisionScalingSupport.h"

#include "ClassroomWindow/ClassroomWindow.h"

#include "Base/DebugUtility.h"

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <QScrollBar>

#include <cstdlib>

namespace LS {
namespace {

void freeBuffer(void *buffer)
{
    std::free(buffer);
}

} // namespace

SupervisionListView::SupervisionListView(SupervisionCourseManager *manager,
                                         SupervisionPeekerService *service,
                                         QWidget *parent)
    : QListView(parent), m_itemSize(itemSize())
{
    setObjectName(QStringLiteral("SupervisionListView"));
    setStyleSheet(QStringLiteral("QListView#SupervisionListView\t{\tborder: none;\tbackground: "
                                 "transparent;\tpadding-left: %1px;\t}")
                      .arg(SupervisionScalingSupport::listViewPaddingLeft()));
    // Without tracking, move events come only while a button is held, and the hover highlight
    // could not follow the mouse.
    setMouseTracking(true);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static); // tiles keep their places
    setLayoutMode(QListView::SinglePass);
    setSpacing(itemSpacing());
    // The tiles share one size, which spares the view a size query per row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalScrollBar()->setDisabled(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_model = new SupervisionListModel(this);
    m_delegate = new SupervisionListDelegate(this, m_model);
    setModel(m_model);
    setItemDelegate(m_delegate);

    connect(service, &SupervisionPeekerService::singleUserPeekStopped, this,
            &SupervisionListView::onCourseImageRemoved);
    connect(m_delegate, &SupervisionListDelegate::mouseLeaveIndex, this,
            &SupervisionListView::updateMouseLeaveIndex);
    connect(m_delegate, &SupervisionListDelegate::indexClicked, this,
            &SupervisionListView::onIndexClicked);
    connect(manager, &SupervisionPageManager::currentPageUpdated, this,
            &SupervisionListView::pageChanged);
    connect(manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance, m_model,
            &SupervisionListModel::onPageDataChanged);
    connect(
        manager, &SupervisionPageManager::pageMateUpdated, this,
        [this](int, int, const QList<SupervisionCourseInfo> &courses) { pageChanged(courses); });
    // Connected after setModel(), so the view's own reset handling runs first; the other way round
    // it would wipe the current index that markOpenClass() sets.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SupervisionListView::markOpenClass);
    // The signal is emitted on the peeker's thread while this object lives in the GUI thread, so
    // the automatic connection queues the call and onWriting() may touch widgets.
    connect(this, &SupervisionListView::writeImage, this, &SupervisionListView::onWriting);
    // Comes last, since frames may arrive once the filter is registered and need the model,
    // delegate and connections in place.
    service->registerFilter(this);
}

QImage SupervisionListView::frameToImage(const Zontra::VideoFrame &frame, const QSize &target)
{
    if (target.width() <= 0 || target.height() <= 0)
        return {};
    const int width = int(frame.width);
    const int height = int(frame.height);
    if (!frame.y || !frame.u || !frame.v || width <= 0 || height <= 0)
        return {};
    // Four bytes a pixel: a 320 by 240 frame takes 307200 bytes, and its 160 by 120 tile 76800.
    auto *argb = static_cast<uint8_t *>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!argb)
        return {};
    libyuv::I420ToARGB(frame.y, frame.y_stride, frame.u, frame.u_stride, frame.v, frame.v_stride,
                       argb, width * 4, width, height);
    if (QSize(width, height) != target) {
        auto *scaled = static_cast<uint8_t *>(
            std::malloc(size_t(target.width()) * size_t(target.height()) * 4));
        if (scaled) {
            libyuv::ARGBScale(argb, width * 4, width, height, scaled, target.width() * 4,
                              target.width(), target.height(), libyuv::kFilterBox);
        }
        // The full-size buffer is done with either way; if the second allocation failed, argb
        // becomes null and the caller gets a null picture.
        std::free(argb);
        argb = scaled;
        if (!argb)
            return {};
    }
    // The picture owns the buffer and frees it with its last copy.
    return QImage(argb, target.width(), target.height(), target.width() * 4, QImage::Format_ARGB32,
                  freeBuffer, argb);
}

// On the library's thread: touches only the frame, its own buffers and the constant size.
int SupervisionListView::write(uint32_t uid, uint32_t roomId, const Zontra::VideoFrame &frame)
{
    const QImage image = frameToImage(frame, m_itemSize);
    // An unusable frame is dropped here and the tile keeps its earlier picture.
    if (!image.isNull())
        emit writeImage(uid, roomId, image);
    return 0;
}

void SupervisionListView::onWriting(uint uid, uint roomId, QImage image)
{
    m_delegate->updateUserImage(uid, roomId, image);
    // The picture is stored even when the teacher is not on the page on show; only the repaint is
    // skipped then.
    const QModelIndex index = m_model->indexForUid(uid);
    if (index.isValid())
        updateIndexRect(index);
}

void SupervisionListView::updateIndexRect(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Take in the border, which reaches past the tile.
    viewport()->update(visualRect(index).adjusted(-2, -2, 2, 2));
}

void SupervisionListView::onCourseImageRemoved(uint uid, uint roomId)
{
    const bool removed = m_delegate->removeUserImage(uid, roomId);
    qLogAssert(removed,
               QStringLiteral("SupervisionListDelegate::removeRoomImage: remove id failed"));
    viewport()->update();
}

void SupervisionListView::updateMouseLeaveIndex(QModelIndex index)
{
    updateIndexRect(index);
    updateIndexRect(currentIndex());
}

void SupervisionListView::onIndexClicked(QModelIndex index)
{
    emit courseSelected(index.data(SupervisionListModel::CourseIdRole).toString());
}

void SupervisionListView::pageChanged(QList<SupervisionCourseInfo> courses)
{
    m_model->onPageDataChanged(courses);
}

// Every new set of rows, a page turn or a class starting or finishing on the page on
// show: the border goes to the class open in the classroom window, when it is there.
void SupervisionListView::markOpenClass()
{
    // Cleared first because currentChanged() ignores an invalid or idle index and would leave the
    // old selection in the delegate.
    m_delegate->setSelectedIndex(QModelIndex());
    QModelIndex open;
    if (const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
        open = m_model->indexForUid(classroom->GetCourseInfo().host_uid);
    setCurrentIndex(open);
    viewport()->update();
}

void SupervisionListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    // An index without a running class, such as a padding tile or an invalid index, gives false
    // here, and the border stays where it was.
    if (!current.data(SupervisionListModel::LiveRole).toBool())
        return;
    m_delegate->setSelectedIndex(current);
    viewport()->update();
}

void SupervisionListView::leaveEvent(QEvent *event)
{
    m_delegate->onMouseLeaveParent();
    viewport()->update();
    QListView::leaveEvent(event);
}

} // namespace LS
