#include "ui/rosette/RosacePetal.h"

#include <QCoreApplication>

namespace quorvane {

QString RosacePetal::defaultUnavailableReason()
{
    static const QString reason = QCoreApplication::translate("RosacePetal", "Rien à proposer ici");
    return reason;
}

} // namespace quorvane
