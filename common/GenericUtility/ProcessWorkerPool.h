// The console program's process-wide worker pool: one worker per processor
// the process may use (at least one), started on first use, kept to exit.
#pragma once

#include "common/GenericUtility/WorkerThreadPool.h"

namespace GenericUtility {

CWorkerThreadPool& GetWorkerThreadPool();

} // namespace GenericUtility
