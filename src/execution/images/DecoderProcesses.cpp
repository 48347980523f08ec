#include "execution/images/DecoderProcesses.h"

#include "execution/images/DecoderProcess.h"

#include <QMutex>
#include <map>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

// The idle processes kept for each allowance: one for the pictures read one after the other (a run,
// Quick Look), one more for a reader beside them; a burst of readers in parallel starts the others
// anew.
constexpr std::size_t keptIdle = 2;

class IdleProcesses
{
public:
    std::unique_ptr<DecoderProcess> take(qint64 allowance)
    {
        std::vector<std::unique_ptr<DecoderProcess>> gone;
        const QMutexLocker lock(&m_mutex);
        auto& idle = m_idle[allowance];
        while (!idle.empty()) {
            std::unique_ptr<DecoderProcess> process = std::move(idle.back());
            idle.pop_back();
            if (process->isReusable())
                return process;
            gone.push_back(std::move(process));
        }
        return std::make_unique<DecoderProcess>(allowance);
    }

    // A process not kept ends when the caller's pointer goes, outside the lock.
    void giveBack(std::unique_ptr<DecoderProcess>& process)
    {
        if (!process->isReusable())
            return;
        const QMutexLocker lock(&m_mutex);
        auto& idle = m_idle[process->allowance()];
        if (idle.size() < keptIdle)
            idle.push_back(std::move(process));
    }

private:
    QMutex m_mutex;
    std::map<qint64, std::vector<std::unique_ptr<DecoderProcess>>> m_idle;
};

IdleProcesses& idleProcesses()
{
    static IdleProcesses processes;
    return processes;
}

} // namespace

PictureAnswer DecoderProcesses::ask(int file, const PictureRequest& request, qint64 allowance,
                                    const std::stop_token& stop)
{
    std::unique_ptr<DecoderProcess> process = idleProcesses().take(allowance);
    PictureAnswer answer = process->ask(file, request, stop);
    idleProcesses().giveBack(process);
    return answer;
}

} // namespace quorvane
