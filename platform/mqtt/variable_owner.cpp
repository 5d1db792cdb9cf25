/*
 * Applies other clients' change requests to the variables this client publishes and answers them.
 * A name must go through Own before Serve can act on its requests. Serve takes requests off the
 * service one by one and hands each to ServeOne, which reads the current value, applies the
 * changes, writes and replies. Between requests, by_ keeps who set each element and the value last
 * published.
 */
#include "platform/mqtt/variable_owner.h"

#include <spdlog/spdlog.h>

#include "platform/element_changes.h"
#include "platform/mqtt/protocol.h"

namespace pressidor::mqtt {

void VariableOwner::Own(const std::string& name) {
  // A write that returned before its acknowledgement leaves the next request the value before it.
  if (!service_.WritesWait())
    Fail(ErrorNumber::InvalidProcedureCall, "The owner of '" + name + "' needs writes that wait for the broker",
         "HmiVariables");
  // Owning a name again keeps its existing record, so who set which element is not lost.
  by_.try_emplace(name);
  service_.Own(name);
}

int VariableOwner::Serve(std::chrono::milliseconds wait) {
  int served = 0;
  // Only the first call waits; the later ones poll with zero, and the loop ends at the first poll
  // that finds nothing.
  for (auto next = service_.NextRequest(wait); next; next = service_.NextRequest(std::chrono::milliseconds(0))) {
    ServeOne(*next);
    ++served;
  }
  return served;
}

void VariableOwner::ServeOne(const MqttVariables::IncomingRequest& incoming) {
  const auto owned = by_.find(incoming.name);
  if (owned == by_.end()) return;  // another owner's
  Request request;
  Reply reply;
  try {
    request = DecodeRequest(incoming.payload);
  } catch (const Failure& f) {
    // A request that fails to decode may still show its id and sender, which is enough to address
    // a refusal.
    const auto sender = RequestSender(incoming.payload);
    if (!sender) {
      spdlog::warn("MQTT owner: unreadable request for '{}' dropped: {}", incoming.name, f.description);
      return;
    }
    reply.id = sender->id;
    reply.result = Reply::Result::Refused;
    reply.why = f.description;
    service_.Answer(sender->from, EncodeReply(reply));
    return;
  }
  reply.id = request.id;
  try {
    Value value = service_.Read(incoming.name);
    std::vector<std::string>& by = owned->second.by;
    if (value.IsArray()) {
      by.resize(value.Elements().size());
      // An element that is not as this owner published it was set past it: nobody can say by whom.
      const Value& published = owned->second.published;
      // With [1,2,3] published and [1,5,3] read back, only by[1] is cleared. Where published is no
      // array, all entries are.
      for (std::size_t i = 0; i < by.size(); ++i)
        if (!published.IsArray() || i >= published.Elements().size() ||
            !SameValue(published.Elements()[i], value.Elements()[i]))
          by[i].clear();
    }
    // Taken before ApplyElementChanges alters value. When the changes already hold, nothing is
    // published and the record of who set them stays.
    const bool holds = HoldsChanges(value, request.changes);
    reply.conflicts = ApplyElementChanges(incoming.name, value, request.changes, by);
    if (!reply.conflicts.empty()) {
      reply.result = Reply::Result::Conflict;
    } else if (!holds) {
      std::int16_t status = 0;
      // The write comes before the bookkeeping: if it throws, by and published still describe the
      // last successful publish.
      service_.Write(incoming.name, value, status);
      for (const ElementChange& c : request.changes) by.at(c.index) = request.from;
      owned->second.published = value;
    }
  } catch (const Failure& f) {
    reply.result = Reply::Result::Refused;
    reply.why = f.description;
    reply.conflicts.clear();
  }
  if (!service_.Answer(request.from, EncodeReply(reply)))
    spdlog::warn("MQTT owner: the answer to {} could not be sent", request.id);
}

}  // namespace pressidor::mqtt
