-- wrk script of the HTTP benchmarks: a new cache key for every request, the
-- run's tag (the script's first argument), the thread and a counter in the
-- name; the page is the second argument (/Hello when not given).
local counter, id, tag, path = 0, 0, "", "/Hello"
local next_id = 0
function setup(thread) next_id = next_id + 1; thread:set("id", next_id) end
function init(args) id = wrk.thread:get("id") or 0; tag = args[1] or ""; path = args[2] or "/Hello" end
function request()
  counter = counter + 1
  return wrk.format("GET", path .. "?rows=5&name=" .. tag .. "t" .. id .. "_" .. counter)
end
