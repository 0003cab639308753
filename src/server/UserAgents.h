#pragma once

/// User-agent strings the server's pages have always seen from this client; its logs and any
/// browser checks key on them, so they stay byte for byte.
namespace UserAgents {

/// Every request that names no other agent.
inline constexpr const char* kDefault = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
/// Every login post.
inline constexpr const char* kLogin = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.0; SLCC1";
/// Every package download.
inline constexpr const char* kDownload = "Mozilla/6.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

} // namespace UserAgents
