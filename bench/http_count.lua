-- wrk script of the HTTP benchmarks: a counted load that ends the process
-- once it has had the given number of answers (wrk itself only stops at the
-- end of its duration). Arguments: tag, answers, "hit" (the hello page at
-- one fixed URL), "whole" (the same hit with a field named like a header,
-- which the request reader drops: the same cache key, but the front door
-- cannot answer it before the request is made, so it takes the whole road)
-- or "miss" (a new cache key each time, made of the tag and a counter), and
-- the page (/Hello when not given).
local counter, tag, limit, answers, load, path = 0, "", 0, 0, "hit", "/Hello"
function init(args)
  tag = args[1] or ""; limit = tonumber(args[2]) or 0; load = args[3] or "hit"; path = args[4] or "/Hello"
end
function request()
  counter = counter + 1
  if load == "miss" then return wrk.format("GET", path .. "?rows=5&name=" .. tag .. counter) end
  if load == "whole" then return wrk.format("GET", path .. "?name=World&rows=5&HTTP_X_WHOLE=1") end
  return wrk.format("GET", path .. "?name=World&rows=5")
end
function response(status, headers, body)
  answers = answers + 1
  if answers >= limit then os.exit(0) end
end
