/*
 * Runs queued jobs on a fixed set of threads, each holding the connection it opened. start
 * launches the threads one at a time and waits on a promise from each, so a connection failure
 * stops startup and is returned. serve then loops taking jobs under mutex_, running each outside
 * the lock and calling recoverIfBroken after it. The destructor sets stopping_, wakes every thread
 * and joins them.
 */
#include "SqlExecutor.h"

namespace webapp {

Result<std::unique_ptr<SqlExecutor>> SqlExecutor::start(const DatabaseUrl& url, int threads)
{
    std::unique_ptr<SqlExecutor> executor(
        new SqlExecutor(url.kind == DatabaseUrl::Kind::Sqlite ? SqlDialect::Sqlite : SqlDialect::Postgres));
    for (int i = 0; i < std::max(1, threads); ++i) {
        std::promise<Status> opened;
        std::future<Status> openedFuture = opened.get_future();
        // The thread touches opened only before set_value, and start waits on its future in this
        // same iteration, so the local outlives every use.
        executor->threads_.emplace_back([&executor = *executor, url, &opened] {
            Result<std::unique_ptr<SqlConnection>> connection = SqlConnection::open(url);
            if (!connection) {
                opened.set_value(connection.status());
                return;
            }
            opened.set_value(Status());
            executor.serve(std::move(connection).value());
        });
        if (const Status status = openedFuture.get(); !status) {
            return status; // the destructor joins the threads started so far
        }
    }
    return executor;
}

SqlExecutor::~SqlExecutor()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void SqlExecutor::enqueue(std::function<void(SqlConnection&)> job)
{
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SqlExecutor::serve(std::unique_ptr<SqlConnection> connection)
{
    for (;;) {
        std::function<void(SqlConnection&)> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return; // stopping, and every queued job has run
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(*connection);
        connection->recoverIfBroken();
    }
}

} // namespace webapp
