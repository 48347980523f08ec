#include "app/ModelDownloads.h"

#include "app/Coordinator.h"
#include "app/ModelStateProgress.h"
#include "intelligence/controller/Intelligence.h"
#include "statistics/Statistics.h"

namespace quorvane {

void ModelDownloads::connect(Intelligence& intelligence, Coordinator& coordinator, Statistics* statistics)
{
    const auto report = [statistics](MeasuredModel model, bool installed) {
        if (statistics)
            statistics->send(StatisticsEvent{StatisticsEvent::ModelDownloaded{model, installed}});
    };
    QObject::connect(&intelligence, &Intelligence::modelDownloadFinished, &coordinator,
                     [report](bool installed) { report(MeasuredModel::embedding, installed); });
    QObject::connect(&intelligence, &Intelligence::packDownloadFinished, &coordinator,
                     [report, &coordinator, &intelligence](bool installed) {
                         report(MeasuredModel::understand, installed);
                         coordinator.packDownloadFinished(modelProgress(intelligence.packState()));
                     });
    QObject::connect(&coordinator, &Coordinator::packDownloadRequested, &intelligence,
                     &Intelligence::downloadPack);
}

} // namespace quorvane
