// The single-instance step of a program's start: own a caption, or hand the
// start's request to the program that owns it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/mailbox/mailbox.h"

namespace plat::mailbox {

struct ClaimOrHandOver {
  enum class Outcome {
    Claimed,         // `claim` holds the caption: this start is the instance
    HandedOver,      // the running instance took the record
    HandOverFailed,  // an instance owns the caption but did not take the record
    ClaimFailed,     // the caption cannot be claimed at all (bad caption, no folder)
  };
  Outcome outcome = Outcome::ClaimFailed;
  std::optional<Claim> claim;
  std::string error;  // why, when the outcome is a failure
};

// Claims `caption`; when another process owns it, sends it `record` as a
// message of `kind` instead. An owner may be passing its caption on at that
// very moment (a start that hands over to its window program, or an owner
// that is ending), which cuts a hand-over off undelivered: such a hand-over
// is tried again, claim first, until `timeout` has passed. A send that timed
// out ends the tries, so the owner never gets the record twice. An owner
// that refuses the record because it is closing is waited for, the same way,
// `closingWait` longer: once it has let go of its caption, this start claims
// it and serves the record itself.
ClaimOrHandOver claimOrHandOver(std::string_view caption, std::uint32_t kind,
                                std::string_view record,
                                std::chrono::milliseconds timeout = defaultSendTimeout(),
                                std::chrono::milliseconds closingWait = {});

}  // namespace plat::mailbox
