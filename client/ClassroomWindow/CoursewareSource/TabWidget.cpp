#include "TabWidget.h"

#include "CoursewareSourceUrlMaker.h"

#include "Http/Download/DownloadHelper.h"
#include "UserConfig.h"

#include <QPixmap>
#include <QUrl>

namespace LS {

TabWidget::TabWidget(const CoursewareSourceInfo &info, QWidget *parent)
    : QPushButton(parent), m_info(info), m_downloader(new DownloadHelper(this))
{
    // A picture already in the cache is reported at once instead of fetched again.
    m_downloader->setCoverExisted(false);
    setObjectName(QStringLiteral("CoursewareSourceTabWidget"));
    setCursor(Qt::PointingHandCursor);
    setCheckable(true);
    setText(m_info.name);
    connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
            &TabWidget::onDownloadIconFinsihed);
    downloadIcon();
}

QString TabWidget::url() const
{
    return CoursewareSourceUrlMaker::makeSourceCommonUrl(QUrl(m_info.url)).toString();
}

void TabWidget::downloadIcon()
{
    for (const QString &address : {m_info.normal_icon, m_info.checked_icon}) {
        const QString path = iconPath(address);
        if (path.isEmpty())
            continue;
        m_downloader->DownloadFile(QString::fromUtf8(QUrl(address).toEncoded(QUrl::FullyEncoded)),
                                   path);
    }
}

void TabWidget::onDownloadIconFinsihed(QString filePath)
{
    const QPixmap picture(filePath);
    if (picture.isNull())
        return;
    // Cached pictures are named by a hash of their address, so each is known by where it
    // was saved rather than by "checked" in its name.
    if (filePath == iconPath(m_info.checked_icon))
        m_checkedIcon.addPixmap(picture);
    if (filePath == iconPath(m_info.normal_icon))
        m_normalIcon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    // A tab checked before its pictures arrived shows the checked one.
    if (icon().isNull())
        showStateIcon();
}

QString TabWidget::iconPath(const QString &address)
{
    const QUrl url(address);
    // Only pictures of the web are fetched.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return QString();
    return UserConfig::UrlToLocalPath(url);
}

void TabWidget::showStateIcon()
{
    setIcon(isChecked() ? m_checkedIcon : m_normalIcon);
}

void TabWidget::checkStateSet()
{
    QPushButton::checkStateSet();
    showStateIcon();
}

void TabWidget::nextCheckState()
{
    QPushButton::nextCheckState();
    showStateIcon();
}

void TabWidget::enterEvent(QEvent *event)
{
    setIcon(m_checkedIcon);
    QPushButton::enterEvent(event);
}

void TabWidget::leaveEvent(QEvent *event)
{
    if (!isChecked())
        setIcon(m_normalIcon);
    QPushButton::leaveEvent(event);
}

} // namespace LS
