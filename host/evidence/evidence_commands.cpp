// Binds evidence_identity, evidence_sign, evidence_sign_checked,
// evidence_sign_continued,
// evidence_verify and evidence_check_project. The table has
// already checked the argument types.
#include "evidence/evidence_commands.h"

#include "evidence/evidence_operations.h"
#include "evidence/project_evidence.h"

namespace orlix {

void register_evidence_commands(CommandTable& table) {
  table.bind("evidence_identity", [](const CallContext& call, const Json& args) -> Json {
    const Json& signer_id = args.at("signerId");
    std::optional<std::string> wanted;
    if (!signer_id.is_null()) wanted = signer_id.get<std::string>();
    return evidence_identity(call.host, wanted);
  });
  table.bind("evidence_sign", [](const CallContext& call, const Json& args) -> Json {
    return evidence_sign(call.host, args.at("signerId").get<std::string>(),
                         args.at("payload").get_ref<const std::string&>());
  });
  table.bind("evidence_sign_checked", [](const CallContext& call, const Json& args) -> Json {
    return evidence_sign_checked(call.host, args.at("signerId").get<std::string>(),
                                 args.at("payload").get_ref<const std::string&>());
  });
  table.bind("evidence_sign_continued", [](const CallContext& call, const Json& args) -> Json {
    return evidence_sign_continued(call.host, args.at("signerId").get<std::string>(),
                                   args.at("baseId").get<std::string>(), args.at("keepBytes").get<double>(),
                                   args.at("tail").get_ref<const std::string&>(),
                                   args.at("payloadSha256").get<std::string>());
  });
  table.bind("evidence_verify", [](const CallContext&, const Json& args) -> Json {
    return evidence_verify(args.at("publicKey").get_ref<const std::string&>(),
                           args.at("signature").get_ref<const std::string&>(),
                           args.at("payload").get_ref<const std::string&>());
  });
  table.bind("evidence_check_project", [](const CallContext& call, const Json& args) -> Json {
    return check_project_evidence(call.host, args.at("token").get<std::string>());
  });
}

}  // namespace orlix
