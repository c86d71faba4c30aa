/*
 * Runs a dialog with two stacked pages, the cloud drive and the extension sources. A click on a
 * drive row opens a folder, or leads to onFileSelected(), which either shows a notice or emits
 * fileSelected and closes; transcoded types first take a round trip through fetchFile() and
 * slotFetchFileDone(). Opening the sources page asks the host configuration for its list, which
 * fills the tab bar, and a clicked tab loads its page into one shared web view. A pick on that
 * page comes back over the web channel and leaves as webCoursewareSelected. The dialog then stays
 * open until onOpenCoursewareSucceed() is called.
 */
#include "CoursewareSourceWidget.h"

#include "CoursewareHostConfig.h"
#include "CoursewareSourceTabBar.h"
#include "CoursewareSourceUrlMaker.h"
#include "WebCourseInfoMsg.h"
#include "WebEngineJsContext.h"

#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/CommonTitleBar.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/JSONValueConverter.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"
#include "MainWindow/FileSystem/FileSystemWidget.h"

#include "Base/Locale.h"

#include <IZoneFrame.h>

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>

#include <memory>
#include <utility>

namespace LS {
namespace {

constexpr int kToastMs = 3000;
constexpr int kTopTabX = 244;
constexpr int kTopTabY = 11;
constexpr int kElideWidth = 200;
// The first value is compared with the upload status and the next three with the conversion
// status, so the two that equal 1 are unrelated.
constexpr int kUploadHandling = 1;
constexpr int kTransConverting = 1;
constexpr int kTransFailed = 3;
constexpr int kTransFailedToStart = 4;
const QLatin1String kCourseIdItem("&courseid=");

// The tab is put in no layout; showEvent() gives it its place.
QPushButton *topTab(const QString &name, const QString &textId, QWidget *parent)
{
    auto *tab = new QPushButton(parent);
    tab->setObjectName(name);
    tab->setFixedSize(90, 24);
    tab->setCheckable(true);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setText(Locale::GetInstance()->GetStringFromID(textId));
    return tab;
}

} // namespace

CoursewareSourceWidget::CoursewareSourceWidget(QWidget *parent) : ShadowDlg(parent)
{
    // The widgets must exist before they are connected. The tab checked at the end of initUI()
    // also goes unreported this way, since buttonToggled has no receiver yet.
    initUI();
    createConnections();
}

void CoursewareSourceWidget::initUI()
{
    setObjectName(QStringLiteral("CoursewareSourceWidget"));
    // A successful close() also schedules the dialog's deletion, so a pointer to it must not be
    // kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(650, 540);
    SetDisplayBtns(CloseBtn);

    m_fileHttp = new FileSystemHttpHelper(this);
    m_hostConfig = new CoursewareHostConfig(this);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    m_drive = new FileSystemWidget(m_contentFrame);
    m_drive->setViewColWidth({56, 230, 80, 20, 50, 150});
    m_drive->tableView()->fitSizeColumn();
    m_drive->tableView()->setMsgWidgetRect(QRect(234, 84, 200, 200));

    auto *sourcesFrame = new QFrame(m_contentFrame);
    auto *sourcesLayout = new QVBoxLayout(sourcesFrame);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->setSpacing(0);
    m_tabBar = new CoursewareSourceTabBar(sourcesFrame);
    sourcesLayout->addWidget(m_tabBar);
    // Stays empty until webView() inserts the page view at index 0.
    m_sourceStack = new QStackedLayout;
    m_sourceStack->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->addLayout(m_sourceStack);

    // The order matters: page 0 is the drive and page 1 the sources, the same numbers as the
    // button ids below, and onIndexChanged() passes an id straight on as a page index.
    m_topStack = new QStackedLayout;
    m_topStack->addWidget(m_drive);
    m_topStack->addWidget(sourcesFrame);
    auto *column = new QVBoxLayout(m_contentFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addLayout(m_topStack);

    m_leftTab = topTab(QStringLiteral("CoursewareSourceWidget_leftTab"),
                       QStringLiteral("IDS_CLOUD_COURSEWARE"), m_contentFrame);
    m_rightTab = topTab(QStringLiteral("CoursewareSourceWidget_rightTab"),
                        QStringLiteral("IDS_EXTENSIONS_COURSEWARE"), m_contentFrame);
    m_topTabs = new QButtonGroup(this);
    m_topTabs->setExclusive(true);
    m_topTabs->addButton(m_leftTab, 0);
    m_topTabs->addButton(m_rightTab, 1);

    m_noResources = new QLabel(m_contentFrame);
    const QPixmap picture(QStringLiteral(":/Image/Common/no_resources.png"));
    m_noResources->setPixmap(picture);
    m_noResources->setScaledContents(true);
    // Half the picture's pixel size, so a 300 by 200 picture is shown at 150 by 100. The scaled
    // contents make the pixmap shrink with the label.
    m_noResources->setFixedSize(qRound(picture.width() / 2.0), qRound(picture.height() / 2.0));
    m_noResources->move(200, 169);
    m_noResources->hide();

    m_leftTab->setChecked(true);
    // placeholder
    m_topStack->setCurrentIndex(0);
}

void CoursewareSourceWidget::createConnections()
{
    connect(m_topTabs, QOverload<int, bool>::of(&QButtonGroup::buttonToggled), this,
            &CoursewareSourceWidget::onIndexChanged);
    FileSystemTableView *table = m_drive->tableView();
    // An item view receives its mouse events on the viewport, so a filter on the table itself
    // would miss the clicks.
    table->viewport()->installEventFilter(this);
    connect(table, &FileSystemTableView::rowClicked, this,
            [this, table](const QModelIndex &index) { slotFileSelected(index, table); });
    connect(table, &FileSystemTableView::mouseMove, this,
            &CoursewareSourceWidget::slotViewMouseMove);
    // A transport failure of the fresh record leaves the click without effect.
    connect(m_fileHttp, &FileSystemHttpHelper::fetchFileReply, this,
            &CoursewareSourceWidget::slotFetchFileDone);
    connect(m_tabBar, &CoursewareSourceTabBar::tabClicked, this,
            &CoursewareSourceWidget::onTabClicked);
    connect(m_hostConfig, &CoursewareHostConfig::configUpdated, this,
            &CoursewareSourceWidget::onConfigUpdated);
    // A failed update only shows a notice; the tabs already listed stay.
    connect(m_hostConfig, &CoursewareHostConfig::configUpdateFailed, this,
            [this] { toast("IDS_CW_SOURCE_CONFIG_UPDATE_FAILED"); });
}

int CoursewareSourceWidget::currentTopPage() const
{
    return m_topStack->currentIndex();
}

void CoursewareSourceWidget::toast(const char *id)
{
    ToastWidget::Display(this, Locale::GetInstance()->GetStringFromID(QLatin1String(id)), kToastMs);
}

void CoursewareSourceWidget::showEvent(QShowEvent *event)
{
    // The tabs stand side by side: the left one at x 244 is 90 wide, so the right one starts at
    // 334. Raising them keeps sibling widgets of the content frame from covering them.
    m_leftTab->move(kTopTabX, kTopTabY);
    m_rightTab->move(kTopTabX + m_leftTab->width(), kTopTabY);
    m_leftTab->raise();
    m_rightTab->raise();
    m_drive->tableView()->setElidedTextWidth(kElideWidth);
    // The role is read again at each show, so a change made while the dialog stays visible is not
    // picked up here.
    setWebSourceEnabled();
    ShadowDlg::showEvent(event);
}

bool CoursewareSourceWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click arrives as press, release, double-click, release. The first release
    // opens a folder (or a file); the second would act on whatever the folder now lists
    // under the pointer.
    if (watched == m_drive->tableView()->viewport()) {
        // A new press drops a mark that no row click has used up, so it cannot swallow a later
        // single click.
        if (event->type() == QEvent::MouseButtonPress)
            m_secondClick = false;
        else if (event->type() == QEvent::MouseButtonDblClick)
            m_secondClick = true;
    }
    // The filter only takes note of the events; the table still has to handle them.
    return ShadowDlg::eventFilter(watched, event);
}

void CoursewareSourceWidget::setWebSourceEnabled()
{
    Zontra::IZoneFrame *frame = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    Zontra::UserInfo self;
    // The role is read only after the call has returned 0. Without a frame, or when the call
    // fails, the sources tab is disabled as for a student.
    const bool teacher = frame && frame->get_local_user(self) == 0 && IsTeacher(self.role);
    m_rightTab->setEnabled(teacher);
}

void CoursewareSourceWidget::onOpenCoursewareSucceed()
{
    close();
}

void CoursewareSourceWidget::onOpenCoursewareFailed()
{
    // The dialog stays open, so the user can choose something else.
    toast("IDS_WEB_COURSEWARE_CAN_ONLY_ONE");
}

void CoursewareSourceWidget::onIndexChanged(int id, bool checked)
{
    // In the exclusive group one switch toggles two buttons, the old one off and the new one on.
    // Only the second report changes the page.
    if (!checked)
        return;
    // The list is requested each time the page is opened, and the page is shown without waiting
    // for the answer. The label is hidden for the drive because it lies outside the stack and
    // would cover that page too.
    if (id == 1)
        m_hostConfig->updateConfig();
    else
        m_noResources->hide();
    m_topStack->setCurrentIndex(id);
}

// The cloud drive.

const char *CoursewareSourceWidget::refusalOf(const FileItem &file, bool selfTeacher)
{
    // The first matching reason wins, so an unsupported type is reported as such whatever its
    // conversion state.
    if (!file.isCoursewareType())
        return "IDS_UNSUPPORTED_FILE_TYPE";
    if (file.isCannotOpenBeforeTranscoded())
        return "IDS_CONVERTING_OPEN_TIP";
    // While a public file is converting, a teacher passes this test and gets null, but anyone else
    // gets the notice.
    if (file.isPublic() && file.getTransStatus() == kTransConverting && !selfTeacher)
        return "IDS_CANNOT_OPEN_TRANSING_PUBLIC_CW";
    return nullptr;
}

void CoursewareSourceWidget::slotFileSelected(QModelIndex index, FileSystemTableView *curview)
{
    // Reads and clears the mark in one step, so just one click is dropped for each double-click.
    if (std::exchange(m_secondClick, false))
        return;
    // Clicks in the first column do not open anything.
    if (!index.isValid() || index.column() == 0)
        return;
    const FileItem *file = curview->getFile(index.row());
    if (!file)
        return;
    if (FileItem::isTranscoded(file->getFileType())) {
        // Its conversion may have moved on since the folder was listed.
        m_fileHttp->fetchFile(file->getPath());
        // The selection goes on in slotFetchFileDone() when the record arrives.
        return;
    }
    if (file->isFolder()) {
        curview->update(file->getPath(), file->isPublic());
        return;
    }
    onFileSelected(file);
}

void CoursewareSourceWidget::slotFetchFileDone(QSharedPointer<FSGetFileResponse> fileResp)
{
    if (!fileResp)
        return;
    if (fileResp->code != 0) {
        toast("IDS_FETCH_FILE_NET_ERROR");
        return;
    }
    // The item is owned here and deleted on return. The pointer that onFileSelected() emits is
    // therefore good only during the signal, and a receiver that needs the file later must copy
    // it.
    const std::unique_ptr<FileItem> item(FileItem::createFileItem(fileResp->file));
    m_drive->tableView()->updateFile(item.get());
    // Upload handling is tested before the conversion result, so a file with both states gets the
    // handling notice. Whatever passes both tests still goes through refusalOf().
    if (item->getUploadStatus() == kUploadHandling)
        toast("IDS_HANDLING_OPEN_TIP");
    else if (item->getTransStatus() == kTransFailed ||
             item->getTransStatus() == kTransFailedToStart)
        toast("IDS_CONVERT_FAILED_OPEN_TIP");
    else
        onFileSelected(item.get());
}

void CoursewareSourceWidget::onFileSelected(const FileItem *item)
{
    // Both ways of choosing a file end here, so the refusal rules hold for listed and freshly
    // fetched records alike.
    if (const char *refusal = refusalOf(*item, ZoneFrameWrapper::GetInstance()->IsSelfTeacher())) {
        toast(refusal);
        return;
    }
    // Emitted before close(), while the dialog and the item are still in place.
    emit fileSelected(item);
    close();
}

void CoursewareSourceWidget::slotViewMouseMove(QPoint p)
{
    FileSystemTableView *table = m_drive->tableView();
    const QModelIndex index = table->indexAt(p);
    const bool onName = index.isValid() && index.column() == FileSystemTableModel::ColumnName;
    table->setCursor(onName ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The extension sources.

void CoursewareSourceWidget::onConfigUpdated(QVector<CoursewareSourceInfo> sources)
{
    // An empty answer does not touch the tab bar; it only brings up the picture, and only over the
    // sources page.
    if (sources.isEmpty()) {
        // An answer that arrives after the user went back to the drive stays off its page.
        if (m_topStack->currentIndex() == 1) {
            m_noResources->show();
            m_noResources->raise();
        }
        return;
    }
    m_noResources->hide();
    m_tabBar->updateTabs(sources);
}

void CoursewareSourceWidget::onTabClicked(QString url)
{
    // Called for its side effect: it makes sure that m_webView exists and sits at index 0 before
    // the lines below use them.
    webView();
    m_sourceStack->setCurrentIndex(0);
    // The same page with a newer token is the same page.
    if (CoursewareSourceUrlMaker::isEqualSourceUrl(QUrl(url), m_sourceUrl))
        return;
    // Kept for the comparison at the next click. Clicking the same tab again, with only the token
    // changed, returns above and leaves the loaded page as it is.
    m_sourceUrl = QUrl(url);
    m_webView->load(m_sourceUrl);
}

CustomWebEngineView *CoursewareSourceWidget::webView()
{
    if (m_webView)
        return m_webView;
    m_webView = new CustomWebEngineView(this);
    auto *context = new WebEngineJsContext(this);
    auto *channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("context"), context);
    // The channel is set before the first load, so even the first page can reach the context
    // object.
    m_webView->page()->setWebChannel(channel);
    m_sourceStack->insertWidget(0, m_webView);
    // Only text messages are connected; an object or array that a page sends unserialized comes
    // out of the other signal and has no receiver here.
    connect(context, &WebEngineJsContext::recvdMsg, this,
            &CoursewareSourceWidget::onSourceUrlRecived);
    return m_webView;
}

void CoursewareSourceWidget::onSourceUrlRecived(QString json)
{
    // Static, so the converter is built at the first message and reused after that.
    static const JSONValueConverter<WebCourseInfoMsg> converter;
    WebCourseInfoMsg msg;
    // A message without an address picks nothing.
    if (!converter.Convert(json.toUtf8(), &msg) || msg.url.isEmpty())
        return;
    QString url = msg.url;
    // Outside a classroom there is no course to name and the address goes on unchanged. An address
    // that already holds the item keeps its own value.
    if (const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom()) {
        if (!url.contains(kCourseIdItem))
            url += kCourseIdItem + classroom->GetCourseInfo().course_id;
    }
    openWebCourseware(url, msg.courseName);
}

void CoursewareSourceWidget::openWebCourseware(const QString &url, const QString &courseName)
{
    // The log gets the masked address, while the signal carries the full one.
    qInfo().noquote() << "CoursewareSourceWidget::openWebCourseware load: " +
                             HttpLogMask::maskUrl(url);
    emit webCoursewareSelected(url, courseName);
}

} // namespace LS
