#pragma once

// The runner's own descriptors (its log file, the report channel, the pipes
// and process descriptors of its children) sit in a band of high numbers,
// close-on-exec: a check's stray writes to the low numbers, where its own
// files land, reach none of them, and a check's child closes the band as
// it starts, keeping only what it reports on.
namespace tov {

// The band's first number: above every descriptor the program held when
// first asked, and 100 at the least.
int runner_descriptor_floor() noexcept;

// `fd` moved into the band, close-on-exec; `fd` itself, unmoved, when the
// band has no room (a descriptor limit below it).
int above_checks(int fd) noexcept;

// `fd` moved to the band's first number when that is free, as above_checks
// otherwise: the one descriptor a check's child keeps is then below all the
// others, which it closes with one call.
int at_band_floor(int fd) noexcept;

// In a child, before its check: closes every descriptor of the band but
// `kept`.
void close_band_but(int kept) noexcept;

}  // namespace tov
