#pragma once

// The process-wide services of the client, set up after the application object exists and
// taken down after its event loop has ended.
void GlobalInit();
// Takes them down in the order of their dependence: the HTTP engine first, whose last
// deliveries reach receivers that may still log and use the real-time bridge, the log last.
void GlobalUnInit();
