// Routes requests from a window's page to the host command table or the
// shell-service table: refuses bad requests at once, runs UI entries on the
// UI thread and worker entries on the pool, and answers every request
// exactly once, on the UI thread.
#pragma once

#include <functional>
#include <string>

#include "app/command_table.h"
#include "app/worker_pool.h"

namespace orlix {

// Receives the reply text ({"ok":...}); always called on the UI thread.
using Reply = std::function<void(const std::string& reply_text)>;

class Dispatcher {
 public:
  // host.platform must be set: worker results return through its post_to_ui.
  Dispatcher(const CommandTable& commands, const CommandTable& services, HostContext& host,
             WorkerPool& workers);

  // Called on the UI thread with one posted message of the window `label`.
  void dispatch(const std::string& label, const std::string& message, Reply reply) const;

 private:
  const CommandTable& commands_;
  const CommandTable& services_;
  HostContext& host_;
  WorkerPool& workers_;
};

}  // namespace orlix
