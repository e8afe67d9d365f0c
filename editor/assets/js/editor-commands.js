// Editor commands: the registry every command of the editor is run through.
// A command is a record {id, label, fallback, run, enabled, pressed, checked}:
// `label` is its catalog key and `fallback` the English text, `run(editor,
// args, source)` does the work, `enabled(editor, args)` says whether it can
// run now, `pressed(editor, args)` gives the on/off state of a toggle and
// `checked(editor, args)` marks the current choice of a menu. The ribbon, the
// keymap, menus and tests all call `run(id, args)`; nothing else runs a
// command. The table of commands itself is OrlixEditorCommandTable.
(function (root) {
  'use strict';

  const ID = /^[a-z][A-Za-z0-9]*(\.[a-z][A-Za-z0-9]*)*$/;

  root.OrlixModules.define('OrlixEditorCommands', {
    version: '1.0.0',
    needs: ['OrlixModules'],
    optional: [],
    create({ OrlixModules: modules }, scope) {
      const { describe } = modules;
      const isFn = (value) => typeof value === 'function';

      function checkDescriptor(command) {
        if (!command || typeof command !== 'object') throw new TypeError(`A command is a record, got ${describe(command)}`);
        if (typeof command.id !== 'string' || !ID.test(command.id)) throw new TypeError(`A command id is a dotted name, got ${describe(command.id)}`);
        if (typeof command.label !== 'string' || !command.label) throw new TypeError(`Command ${command.id} needs a label key, got ${describe(command.label)}`);
        if (typeof command.fallback !== 'string' || !command.fallback) throw new TypeError(`Command ${command.id} needs an English label, got ${describe(command.fallback)}`);
        if (!isFn(command.run)) throw new TypeError(`Command ${command.id} needs a run function, got ${describe(command.run)}`);
        for (const name of ['enabled', 'pressed', 'checked']) {
          if (command[name] !== undefined && !isFn(command[name])) {
            throw new TypeError(`Command ${command.id}: ${name} must be a function, got ${describe(command[name])}`);
          }
        }
        return Object.freeze({ ...command });
      }

      // options: { editor: the editor context commands receive,
      //            translate(key, fallback) -> text (default: the fallback),
      //            report(error, id) for a command that failed (default: console) }
      function create(options = {}) {
        if (!options || typeof options !== 'object' || !options.editor || typeof options.editor !== 'object') {
          throw new TypeError(`OrlixEditorCommands.create needs the editor context, got ${describe(options && options.editor)}`);
        }
        const editor = options.editor;
        const translate = isFn(options.translate) ? options.translate : (key, fallback) => fallback;
        const report = isFn(options.report) ? options.report : (error, id) => scope.console.error(`[Orlix Write] Command ${id} failed:`, error);
        const table = new Map();
        const listeners = new Set();

        function register(commands) {
          const list = Array.isArray(commands) ? commands : [commands];
          for (const command of list) {
            const checked = checkDescriptor(command);
            if (table.has(checked.id)) throw new Error(`Command ${checked.id} is defined twice.`);
            table.set(checked.id, checked);
          }
          return list.length;
        }

        function get(id) {
          const command = table.get(id);
          if (!command) throw new RangeError(`No command ${describe(id)}`);
          return command;
        }

        // A state reader that throws counts as "not enabled" / "not pressed":
        // the ribbon asks after every selection change and must not stop.
        function ask(command, name, args, otherwise) {
          if (!command[name]) return otherwise;
          try {
            return Boolean(command[name](editor, args));
          } catch (error) {
            scope.console.warn(`[Orlix Write] Command ${command.id}: ${name} failed:`, error);
            return false;
          }
        }

        const enabled = (id, args) => ask(get(id), 'enabled', args, true);
        const pressed = (id, args) => {
          const command = get(id);
          return command.pressed ? ask(command, 'pressed', args, false) : null;
        };
        const checked = (id, args) => ask(get(id), 'checked', args, false);

        // Runs a command. A disabled command does nothing and gives
        // {ran: false}; a failure is reported and given as {ran: false, error};
        // otherwise {ran: true, value} once the command (and its promise) is done.
        // An unknown id is misuse and throws at once.
        function run(id, args, source) {
          return execute(get(id), args, source);
        }

        async function execute(command, args, source) {
          const id = command.id;
          if (!enabled(id, args)) return { ran: false, reason: 'disabled' };
          try {
            const value = await command.run(editor, args, source || null);
            return { ran: true, value };
          } catch (error) {
            report(error, id);
            return { ran: false, error };
          } finally {
            for (const listener of listeners) {
              try { listener(id); } catch (error) { scope.console.warn('[Orlix Write] Command listener failed:', error); }
            }
          }
        }

        return {
          register,
          has: (id) => table.has(id),
          get,
          ids: () => Array.from(table.keys()),
          label: (id) => {
            const command = get(id);
            return translate(command.label, command.fallback);
          },
          enabled,
          pressed,
          checked,
          run,
          // listener(id) after every command run, for state refreshes.
          onRun: (listener) => {
            if (!isFn(listener)) throw new TypeError(`onRun needs a function, got ${describe(listener)}`);
            listeners.add(listener);
            return () => listeners.delete(listener);
          },
        };
      }

      return { create };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
