#pragma once

#include <QtGlobal>

// Command and CommandCtrl are the only classes libtaskwheel exports; everything else in
// the scheduler stays hidden inside it. The program links the static build, where the
// macro is empty.
#if defined(TASKWHEEL_STATIC)
#define TASKWHEEL_EXPORT
#elif defined(TASKWHEEL_BUILDING_LIBRARY)
#define TASKWHEEL_EXPORT Q_DECL_EXPORT
#else
#define TASKWHEEL_EXPORT Q_DECL_IMPORT
#endif
