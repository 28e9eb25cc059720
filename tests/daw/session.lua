-- One step of the DAW test in Ardour's headless Lua host (ardour7-lua). The test runs each step
-- in its own process (closing a session after processing can hang Ardour 7.3, and reopening one
-- in the same process is not safe) and passes everything through the environment:
--   LM_STEP    create | render | save | reopen | rebounce
--   LM_DIR     the session's folder; LM_LENGTH its audio's length in samples
--   LM_FORMAT  VST3 | VST2 | LV2, LM_ID the plug-in's id for that format
--   LM_SHOW    "key;..." print what those controls read right after the plug-in is inserted
--   LM_SET     "key=value;..." set through Ardour's controls: a parameter index with a 0..1 value
--              (VST3, VST2) or an LV2 control port's index with a value in its own units
--   LM_AUTOMATE "key=from>to@sample" an automation lane on that control: `from`, then a step
--              to `to` ending at that sample
--   LM_IDLE_MS (rebounce) how long the reopened session runs with the transport stopped first,
--   LM_SNAPSHOT the name it is saved under
-- Results are printed as lines "RESULT ..." for the test to read.

local step = os.getenv("LM_STEP")
local dir = os.getenv("LM_DIR")
local length = tonumber(os.getenv("LM_LENGTH"))

AudioEngine:set_backend("None (Dummy)", "", "")

local function finish()
  print("RESULT done")
  io.stdout:flush()
  os.exit(0)
end

local function track_of(s)
  return s:route_by_name("Lowmancer test"):to_track()
end

local function plugin_type()
  local types = { VST3 = ARDOUR.PluginType.VST3, VST2 = ARDOUR.PluginType.LXVST, LV2 = ARDOUR.PluginType.LV2 }
  return types[os.getenv("LM_FORMAT")]
end

-- The control a key names: a parameter by its number (a VST's parameter index, an LV2's port
-- index), or an LV2 property by its identifier.
local function control_of(proc, key)
  local insert = proc:to_insert()
  local index = tonumber(key)
  if index ~= nil then
    return insert:to_automatable():automation_control(
      Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, index), false)
  end
  for param in insert:to_automatable():all_automatable_params():iter() do
    local control = insert:to_automatable():automation_control(param, false)
    if not control:isnil() and string.sub(control:name(), -(#key + 1)) == ":" .. key then
      return control
    end
  end
  error("no control " .. key)
end

local function apply_settings(proc)
  for key, value in string.gmatch(os.getenv("LM_SET") or "", "([%w_]+)=([-%d%.e]+)") do
    control_of(proc, key):set_value(tonumber(value), PBD.GroupControlDisposition.NoGroup)
  end
end

local function add_plugin(s)
  local proc = ARDOUR.LuaAPI.new_plugin(s, os.getenv("LM_ID"), plugin_type(), "")
  if proc:isnil() then
    print("RESULT error the plug-in did not load")
    os.exit(3)
  end
  assert(track_of(s):to_route():add_processor_by_index(proc, 0, nil, true) == 0)
  return proc
end

local function find_plugin(s)
  local route = track_of(s):to_route()
  local i = 0
  while true do
    local proc = route:nth_plugin(i)
    if proc:isnil() then
      print("RESULT error no plug-in on the track")
      os.exit(3)
    end
    if proc:name() == "Lowmancer" then
      return proc
    end
    i = i + 1
  end
end

local function bounce(s)
  local track = track_of(s)
  local itt = ARDOUR.InterThreadInfo()
  local region = track:bounce_range(0, length, itt, track:main_outs(), false, "bounce")
  assert(not region:isnil(), "nothing bounced")
  print("RESULT out " .. region:source(0):name() .. "|" .. region:source(1):name())
end

if step == "create" then
  -- A stereo track holding one region of `length` samples; the test writes its audio into the
  -- region's two source files afterwards (Ardour 7.3's Lua cannot import audio).
  local s = create_session(dir, "lowmancer", tonumber(os.getenv("LM_RATE")))
  assert(s, "no session")
  local tracks = s:new_audio_track(2, 2, nil, 1, "Lowmancer test", ARDOUR.PresentationInfo.max_order,
                                   ARDOUR.TrackMode.Normal, true)
  local track = tracks:front()
  local itt = ARDOUR.InterThreadInfo()
  local region = track:bounce_range(0, length, itt, ARDOUR.LuaAPI.nil_proc(), false, "input")
  assert(not region:isnil(), "no region")
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  for r in track:playlist():region_list():iter() do
    local audio = r:to_audioregion()
    audio:set_fade_in_active(false)
    audio:set_fade_out_active(false)
    audio:set_envelope_active(false)
  end
  print("RESULT sources " .. region:source(0):name() .. "|" .. region:source(1):name())
  s:save_state("", false, false, false, false, false)
  finish()
elseif step == "render" then
  local s = load_session(dir, "lowmancer")
  assert(s, "no session")
  local proc = add_plugin(s)
  -- What the controls read right after insertion, for the keys asked.
  for key in string.gmatch(os.getenv("LM_SHOW") or "", "([%w_]+)") do
    print("RESULT value:" .. key .. " " .. string.format("%.9g", control_of(proc, key):get_value()))
  end
  apply_settings(proc)
  local automate = os.getenv("LM_AUTOMATE")
  if automate ~= nil and automate ~= "" then
    local key, from, to, at = string.match(automate, "([%w_]+)=([-%d%.e]+)>([-%d%.e]+)@(%d+)")
    local control = control_of(proc, key)
    local list = control:alist()
    list:add(Temporal.timepos_t(0), tonumber(from), false, false)
    -- Automation lanes of plug-in controls keep musical time (ticks of 12.5 samples at 120 BPM
    -- and 48 kHz): the held value ends 100 samples before the step, not 1.
    list:add(Temporal.timepos_t(tonumber(at) - 100), tonumber(from), false, false)
    list:add(Temporal.timepos_t(tonumber(at)), tonumber(to), false, false)
    control:set_automation_state(ARDOUR.AutoState.Play)
  end
  bounce(s)
  finish()
elseif step == "save" then
  local s = load_session(dir, "lowmancer")
  local proc = add_plugin(s)
  apply_settings(proc)
  -- An LV2 plug-in receives property changes when it runs: run it before its state is saved.
  local itt = ARDOUR.InterThreadInfo()
  track_of(s):bounce_range(0, 8192, itt, track_of(s):main_outs(), false, "settled")
  s:save_state("", false, false, false, false, false)
  finish()
elseif step == "reopen" then
  local s = load_session(dir, "lowmancer")
  local proc = find_plugin(s)
  for key, _ in string.gmatch(os.getenv("LM_SET") or "", "([%w_]+)=([-%d%.e]+)") do
    print("RESULT value:" .. key .. " " .. string.format("%.9g", control_of(proc, key):get_value()))
  end
  -- Saved again under another name: the plug-in's state as the reopened instance reports it.
  s:save_state("reopened", false, false, false, false, false)
  bounce(s)
  finish()
elseif step == "rebounce" then
  -- Reopened, the session runs its plug-ins on silence while the transport stands (for as long
  -- as asked), then bounces the region's range "with processing" again.
  local s = load_session(dir, "lowmancer")
  assert(s, "no session")
  ARDOUR.LuaAPI.usleep(tonumber(os.getenv("LM_IDLE_MS")) * 1000)
  s:save_state(os.getenv("LM_SNAPSHOT"), false, false, false, false, false)
  bounce(s)
  finish()
end
print("RESULT error unknown step " .. tostring(step))
os.exit(2)
