#pragma once

#include "Http/Course/SupervisionCourseInfo.h"

#include "IPeeker.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

namespace LS {

class SupervisionCourseManager;

// Drives the real-time library's peeker: starts it with the first page that has classes
// and tells it which teachers to stream whenever the page changes. Its event callbacks
// come on the library's threads and leave only through queued signals.
class SupervisionPeekerService : public QObject, public Zontra::IPeekEvent
{
    Q_OBJECT
public:
    SupervisionPeekerService(SupervisionCourseManager *manager, QObject *parent = nullptr);
    ~SupervisionPeekerService() override;

    void registerFilter(Zontra::IPeekerFilter *filter) { m_filter = filter; }
    void initHostInfo(const QString &address);
    void destroyService();

    bool hasPeeker() const { return m_peeker != nullptr; }
    QString host() const { return m_host; }
    int port() const { return m_port; }

    static std::vector<uint32_t> uidArray(const QList<SupervisionCourseInfo> &courses);
    static uint32_t generateUniquePeekerId();

    void on_connect_notify(uint32_t result) override;
    void on_disconnect_notify() override;
    void on_clean_pic_notify() override;
    void on_stop_notify(uint32_t uid, uint32_t roomId) override;

signals:
    void disconnected();
    void singleUserPeekStopped(uint uid, uint roomId);

public slots:
    void updatedUserPeeker(QList<LS::SupervisionCourseInfo> info, bool flush);
    void initPeeker(QList<LS::SupervisionCourseInfo> courses);
    void onPagedMateChanged(int, int, QList<LS::SupervisionCourseInfo> courses);

private:
    bool createPeeker();
    void reportPeekerFailure(const char *what, int code);
    bool hostKnown() const { return !m_host.isEmpty() && m_port >= 0; }

    Zontra::IPeeker *m_peeker = nullptr;
    Zontra::IPeekerFilter *m_filter = nullptr;
    QString m_host;
    int m_port = -1;
    bool m_failureShown = false;
    // The page on show, to start with once the monitoring host is known.
    QList<SupervisionCourseInfo> m_page;
};

} // namespace LS
