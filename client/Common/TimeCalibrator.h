#pragma once

#include "Http/Global/HttpHelperBase.h"

#include <QDateTime>

namespace LS {

// Learns how far the local clock is from the server's and gives times in the
// service's time zone.
class TimeCalibrator : public HttpHelperBase
{
    Q_OBJECT
public:
    static TimeCalibrator *getInstance();

    void calibrate();
    bool isCalibrated() const { return m_calibrated; }

    static QDateTime calibratedCurrentDateTime();
    static QDateTime fromTime_t(uint seconds);
    static QDateTime currentDateTime();
    static bool isChinaTimeZone();

    // Applies a server time (Unix seconds): an offset beyond 5 s is used from now on.
    void calibrateLocalTimeByServerTime(qint64 serverSecs);

    static constexpr qint64 kToleranceSecs = 5;

protected:
    void processReply(HttpReply *reply) override;
    void processNetError(HttpReply *reply) override;

private:
    TimeCalibrator();

    qint64 m_offset = 0;
    bool m_calibrated = false;
};

} // namespace LS
