#include "app/ModelStateProgress.h"

namespace quorvane {

ModelProgress modelProgress(const ModelState& state)
{
    switch (state.kind) {
    case ModelState::Kind::downloading:
        return ModelProgress::downloading(state.fraction);
    case ModelState::Kind::failed:
        switch (state.problem.kind) {
        case ModelState::Problem::Kind::diskFull:
            return ModelProgress::failed(
                DownloadProblem::diskFull(state.problem.missing, state.problem.kept));
        case ModelState::Problem::Kind::interrupted:
            return ModelProgress::failed(DownloadProblem::interrupted(state.problem.kept));
        case ModelState::Problem::Kind::corrupted:
            return ModelProgress::failed(DownloadProblem::corrupted(state.problem.kept));
        case ModelState::Problem::Kind::noConnection:
            return ModelProgress::failed(DownloadProblem::noConnection(state.problem.kept));
        case ModelState::Problem::Kind::refused:
            return ModelProgress::failed(DownloadProblem::refused(state.problem.kept));
        }
        break;
    case ModelState::Kind::missing:
        break;
    case ModelState::Kind::verifying:
        return ModelProgress::verifying();
    case ModelState::Kind::installed:
        return ModelProgress::installed();
    }
    return ModelProgress::missing();
}

} // namespace quorvane
