#pragma once

#include "app/Result.h"
#include "store/DatabaseUrl.h"
#include "store/SqlConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace webapp {

/// A few threads, each owning one database connection. Request threads hand them work and wait
/// for the answer: Qt Sql ties a connection to its thread, and the number of connections stays
/// fixed however many requests arrive.
class SqlExecutor
{
public:
    /// Opens one connection per thread; fails when the first cannot connect.
    static Result<std::unique_ptr<SqlExecutor>> start(const DatabaseUrl& url, int threads);
    ~SqlExecutor();
    SqlExecutor(const SqlExecutor&) = delete;
    SqlExecutor& operator=(const SqlExecutor&) = delete;

    SqlDialect dialect() const { return dialect_; }

    /// Runs the work on one of the connections and returns its result. The work must not call
    /// run() itself: it would wait for a thread that may be its own.
    template <typename Work> auto run(Work&& work) -> std::invoke_result_t<Work, SqlConnection&>
    {
        using Answer = std::invoke_result_t<Work, SqlConnection&>;
        auto task = std::make_shared<std::packaged_task<Answer(SqlConnection&)>>(std::forward<Work>(work));
        std::future<Answer> answer = task->get_future();
        enqueue([task](SqlConnection& connection) { (*task)(connection); });
        return answer.get();
    }

private:
    explicit SqlExecutor(SqlDialect dialect) : dialect_(dialect) {}
    void enqueue(std::function<void(SqlConnection&)> job);
    void serve(std::unique_ptr<SqlConnection> connection);

    SqlDialect dialect_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void(SqlConnection&)>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace webapp
