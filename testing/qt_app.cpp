/*
 * Defaults Qt to the offscreen platform; an empty QT_QPA_PLATFORM counts as unset.
 */
#include "testing/qt_app.h"

#include <QByteArray>
#include <QtGlobal>

namespace krv_testing {

void UseOffscreenPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace krv_testing
