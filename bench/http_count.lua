-- wrk script of the HTTP benchmarks: a counted load that ends the process
-- once it has had the given number of answers (wrk itself only stops at the
-- end of its duration). Arguments: tag, answers, "hit" (the hello page at
-- one fixed URL) or "miss" (a new cache key each time, made of the tag and a
-- counter), and the page (/Hello when not given).
local counter, tag, limit, answers, miss, path = 0, "", 0, 0, false, "/Hello"
function init(args)
  tag = args[1] or ""; limit = tonumber(args[2]) or 0; miss = args[3] == "miss"; path = args[4] or "/Hello"
end
function request()
  counter = counter + 1
  if miss then return wrk.format("GET", path .. "?rows=5&name=" .. tag .. counter) end
  return wrk.format("GET", path .. "?name=World&rows=5")
end
function response(status, headers, body)
  answers = answers + 1
  if answers >= limit then os.exit(0) end
end
