// File ▸ Evidence ▸ Verify submissions: a teacher chooses many .owrite files
// and sees one row per file with what its evidence proves, checked with every
// check of an open. Nothing is opened for editing and nothing is written but
// the CSV the teacher exports. A fingerprint that signed under two student
// names, and a student name seen under two fingerprints, are highlighted.
(function (root) {
  'use strict';

  root.OrlixModules.define('OrlixSubmissionsVerifier', {
    version: '1.0.0',
    needs: ['OrlixTesselPackageBrowser', 'OrlixEvidenceReport', 'OrlixOfficePlatform'],
    optional: ['OrlixI18n', 'OrlixPlatform'],
    create({
      OrlixTesselPackageBrowser: packages, OrlixEvidenceReport: report, OrlixOfficePlatform: platform, OrlixI18n: i18n,
      OrlixPlatform: installedFacade,
    }, global) {
      const describe = root.OrlixModules.describe;
      const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
      const tr = (key, fallback) => (i18n && typeof i18n.tr === 'function' ? i18n.tr(key, fallback) : fallback);
      // A failure as the user reads it: one naming its catalog text
      // (catalogKey, catalogVars) in the interface language; the English
      // message stays in the row for the CSV.
      const shown = (failure) => {
        const english = failure && failure.message ? failure.message : String(failure);
        if (!failure || typeof failure.catalogKey !== 'string' || !i18n || typeof i18n.tf !== 'function') return english;
        return i18n.tf(failure.catalogKey, failure.catalogVars || {}, english);
      };
      const COLUMNS = [
        ['file', 'evidenceSubmissionsFile', 'File'],
        ['student', 'evidenceSubmissionsStudent', 'Student'],
        ['fingerprint', 'evidenceSubmissionsFingerprint', 'Fingerprint'],
        ['status', 'evidenceSubmissionsStatus', 'Status'],
        ['signedSince', 'evidenceSubmissionsSignedSince', 'Signed since'],
        ['legacy', 'evidenceSubmissionsLegacy', 'Legacy'],
        ['activeMs', 'evidenceSubmissionsActive', 'Active time'],
        ['pastes', 'evidenceSubmissionsPastes', 'Pastes'],
        ['pastedShare', 'evidenceSubmissionsPasted', 'Pasted share'],
        ['saves', 'evidenceSubmissionsSaves', 'Saves'],
        ['lastSaved', 'evidenceSubmissionsLastSaved', 'Last saved'],
      ];

      // One row from a file: {name, path, bytes, evidenceCheck} or {name,
      // path, error}; evidenceCheck, the host's check of the record from the
      // same bytes, spares checking the record here when it covers them.
      async function checkFile(file) {
        if (!isObject(file)) throw new TypeError(`checkFile needs a file record, got ${describe(file)}`);
        const row = {
          file: String(file.name || ''), path: String(file.path || ''), student: '', fingerprint: '',
          status: 'invalid', message: '', shownMessage: '', signedSince: '', legacy: '', activeMs: 0, pastes: 0,
          pastedShare: null, saves: 0, lastSaved: '', record: null,
        };
        if (typeof file.error === 'string' && file.error) {
          row.message = file.error;
          return row;
        }
        let read;
        try {
          read = await packages.inspect(file.bytes, isObject(file.evidenceCheck) ? { hostCheck: file.evidenceCheck } : undefined);
        } catch (failure) {
          row.message = failure && failure.message ? failure.message : String(failure);
          row.shownMessage = shown(failure);
          return row;
        }
        const summary = report.summarize(read.authorship, {
          contentWords: report.wordsInHtml(isObject(read.content) ? read.content.html : ''),
        });
        return {
          ...row,
          student: summary.studentName,
          fingerprint: summary.signerId,
          status: read.verification.status === 'verified' ? 'verified' : 'unsigned',
          signedSince: summary.signedSince || '',
          legacy: summary.legacy ? summary.legacy.since : '',
          activeMs: summary.activeMs,
          pastes: summary.pastes.count,
          pastedShare: summary.pastes.share,
          saves: summary.saves,
          lastSaved: summary.lastSave || '',
          record: read.authorship,
        };
      }

      // Marks rows whose fingerprint appears under another student name, and
      // rows whose student name appears with another fingerprint.
      function markConflicts(rows) {
        const namesBySigner = new Map();
        const signersByName = new Map();
        const key = (name) => name.normalize('NFC').toLocaleLowerCase();
        for (const row of rows) {
          if (!row.fingerprint || !row.student) continue;
          if (!namesBySigner.has(row.fingerprint)) namesBySigner.set(row.fingerprint, new Set());
          namesBySigner.get(row.fingerprint).add(key(row.student));
          if (!signersByName.has(key(row.student))) signersByName.set(key(row.student), new Set());
          signersByName.get(key(row.student)).add(row.fingerprint);
        }
        return rows.map((row) => ({
          ...row,
          sharedFingerprint: Boolean(row.fingerprint && row.student && namesBySigner.get(row.fingerprint).size > 1),
          sharedName: Boolean(row.fingerprint && row.student && signersByName.get(key(row.student)).size > 1),
        }));
      }

      async function check(files) {
        if (!Array.isArray(files)) throw new TypeError(`check needs a list of files, got ${describe(files)}`);
        const rows = [];
        for (const file of files) rows.push(await checkFile(file));
        return markConflicts(rows);
      }

      function statusText(row) {
        if (row.status === 'verified') return tr('evidenceSubmissionsVerified', 'verified');
        if (row.status === 'unsigned') return tr('evidenceSubmissionsUnsigned', 'unsigned');
        return `${tr('evidenceSubmissionsInvalid', 'invalid')}: ${row.shownMessage || row.message}`;
      }

      function cellText(row, column) {
        switch (column) {
          case 'status': return statusText(row);
          case 'legacy': return row.legacy ? `${tr('evidenceSubmissionsYes', 'yes')} (${report.formatDate(row.legacy)})` : '';
          case 'signedSince':
          case 'lastSaved': return row[column] ? report.formatDate(row[column]) : '';
          case 'activeMs': return row.status === 'invalid' ? '' : report.formatDuration(row.activeMs);
          case 'pastedShare': return row.pastedShare === null ? '' : report.formatShare(row.pastedShare);
          case 'pastes':
          case 'saves': return row.status === 'invalid' ? '' : String(row[column]);
          default: return String(row[column] || '');
        }
      }

      // CSV (RFC 4180: quoted fields, doubled quotes, CRLF), with times as
      // ISO texts and the active time in minutes so a spreadsheet can sort them.
      function csv(rows) {
        const quote = (value) => `"${String(value).replace(/"/g, '""')}"`;
        const header = [...COLUMNS.map(([, key, fallback]) => tr(key, fallback)), tr('evidenceSubmissionsMessage', 'Message')];
        const lines = [header.map(quote).join(',')];
        for (const row of rows) {
          lines.push([
            row.file, row.student, row.fingerprint, row.status, row.signedSince, row.legacy,
            row.status === 'invalid' ? '' : Math.round(row.activeMs / 60000),
            row.status === 'invalid' ? '' : row.pastes,
            row.pastedShare === null ? '' : (row.pastedShare * 100).toFixed(1),
            row.status === 'invalid' ? '' : row.saves, row.lastSaved, row.message,
          ].map(quote).join(','));
        }
        return `${lines.join('\r\n')}\r\n`;
      }

      function compare(a, b, column) {
        const value = (row) => {
          if (column === 'pastedShare') return row.pastedShare === null ? -1 : row.pastedShare;
          if (['activeMs', 'pastes', 'saves'].includes(column)) return row[column];
          return String(column === 'status' ? statusText(row) : row[column] || '').toLocaleLowerCase();
        };
        const x = value(a);
        const y = value(b);
        if (x < y) return -1;
        return x > y ? 1 : 0;
      }

      // ---- dialog -------------------------------------------------------

      let dialog = null;

      function facadeApi() {
        const facade = installedFacade;
        return facade && facade.api ? facade.api : null;
      }

      async function chooseFiles() {
        const api = facadeApi();
        if (!api || typeof api.pickSubmissions !== 'function') return null;
        const picked = await api.pickSubmissions();
        if (!Array.isArray(picked)) return null;
        return picked.map((item) => (typeof item.packageBase64 === 'string'
          ? {
            name: item.name, path: item.path, bytes: platform.base64Bytes(item.packageBase64),
            evidenceCheck: isObject(item.evidenceCheck) ? item.evidenceCheck : undefined,
          }
          : { name: item.name, path: item.path, error: String(item.error || '') }));
      }

      function el(tag, attributes = {}, text) {
        const node = global.document.createElement(tag);
        for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
        if (text !== undefined) node.textContent = text;
        return node;
      }

      function renderTable() {
        if (!dialog) return;
        const { rows, sort } = dialog;
        const table = el('table', { class: 'orlix-submissions-table' });
        const head = el('tr');
        for (const [column, key, fallback] of COLUMNS) {
          const th = el('th', { scope: 'col', 'data-column': column,
            'aria-sort': sort.column === column ? (sort.ascending ? 'ascending' : 'descending') : 'none' });
          const button = el('button', { type: 'button', class: 'orlix-submissions-sort', 'data-column': column }, tr(key, fallback));
          button.addEventListener('click', () => {
            dialog.sort = { column, ascending: sort.column === column ? !sort.ascending : true };
            renderTable();
          });
          th.append(button);
          head.append(th);
        }
        head.append(el('th', { scope: 'col' }, tr('evidenceSubmissionsTimeline', 'Timeline')));
        const thead = el('thead');
        thead.append(head);
        table.append(thead);
        const body = el('tbody');
        const ordered = rows.slice();
        if (sort.column) {
          ordered.sort((a, b) => (sort.ascending ? 1 : -1) * compare(a, b, sort.column));
        }
        for (const row of ordered) {
          const tr_ = el('tr', { 'data-status': row.status, 'data-file': row.file });
          if (row.sharedFingerprint) tr_.classList.add('orlix-submissions-shared-fingerprint');
          if (row.sharedName) tr_.classList.add('orlix-submissions-shared-name');
          const notes = [];
          if (row.sharedFingerprint) notes.push(tr('evidenceSubmissionsSharedFingerprint', 'This fingerprint also signed files under another student name.'));
          if (row.sharedName) notes.push(tr('evidenceSubmissionsSharedName', 'This student name also appears with another fingerprint.'));
          if (notes.length) tr_.title = notes.join(' ');
          for (const [column] of COLUMNS) tr_.append(el('td', { 'data-column': column }, cellText(row, column)));
          const cell = el('td', { 'data-column': 'timeline' });
          if (row.record) cell.append(report.timeline(global.document, row.record, { width: 160, height: 28, compact: true }));
          tr_.append(cell);
          body.append(tr_);
        }
        table.append(body);
        dialog.content.replaceChildren(table);
        dialog.exportButton.disabled = rows.length === 0;
      }

      async function exportCsv() {
        if (!dialog || dialog.rows.length === 0) return null;
        const facade = installedFacade;
        if (!facade || typeof facade.exportFile !== 'function') return null;
        const result = await facade.exportFile({ defaultPath: 'submissions.csv', text: csv(dialog.rows), mime: 'text/csv' });
        if (result && !result.canceled && dialog) dialog.status.textContent = tr('evidenceSubmissionsExported', 'The table was exported.');
        return result;
      }

      async function show(rows) {
        if (!dialog) return;
        dialog.rows = rows;
        renderTable();
      }

      // Opens the dialog; `files` (tests, or files given another way) are
      // checked at once, else the teacher chooses them.
      async function open(files) {
        const page = global.document;
        if (!page || !page.body) throw new Error('Verify submissions needs a page with a body.');
        if (!dialog) {
          const backdrop = el('div', { class: 'orlix-evidence-backdrop', 'data-orlix-submissions': '' });
          const box = el('div', { class: 'orlix-evidence-dialog orlix-submissions-dialog', role: 'dialog',
            'aria-modal': 'true', 'aria-labelledby': 'orlixSubmissionsTitle' });
          const headRow = el('div', { class: 'orlix-evidence-head' });
          const title = el('h2', { id: 'orlixSubmissionsTitle', class: 'orlix-evidence-title' },
            tr('evidenceSubmissionsTitle', 'Verify submissions'));
          const closeButton = el('button', { type: 'button', class: 'orlix-evidence-close',
            'aria-label': tr('evidenceSubmissionsClose', 'Close') }, '×');
          headRow.append(title, closeButton);
          const actions = el('div', { class: 'orlix-evidence-actions' });
          const chooseButton = el('button', { type: 'button', 'data-action': 'choose' },
            tr('evidenceSubmissionsChoose', 'Choose files…'));
          const exportButton = el('button', { type: 'button', 'data-action': 'export' },
            tr('evidenceSubmissionsExport', 'Export CSV'));
          exportButton.disabled = true;
          actions.append(chooseButton, exportButton);
          const status = el('p', { class: 'orlix-evidence-line', 'aria-live': 'polite' });
          const content = el('div', { class: 'orlix-submissions-content' },
            tr('evidenceSubmissionsEmpty', 'Choose the .owrite files to check. Nothing is opened for editing and nothing is written except the CSV you export.'));
          box.append(headRow, actions, status, content);
          backdrop.append(box);
          const onKey = (event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              event.stopPropagation();
              close();
            }
          };
          page.addEventListener('keydown', onKey, true);
          dialog = { backdrop, content, status, exportButton, rows: [], sort: { column: '', ascending: true }, onKey };
          closeButton.addEventListener('click', () => close());
          chooseButton.addEventListener('click', () => { choose().catch((error) => { if (dialog) dialog.status.textContent = shown(error); }); });
          exportButton.addEventListener('click', () => { exportCsv().catch((error) => { if (dialog) dialog.status.textContent = shown(error); }); });
          page.body.append(backdrop);
          closeButton.focus();
        }
        if (Array.isArray(files)) await run(files);
        return dialog;
      }

      async function run(files) {
        dialog.status.textContent = tr('evidenceSubmissionsChecking', 'Checking {count} files…').replace('{count}', files.length);
        const rows = await check(files);
        if (!dialog) return rows;
        dialog.status.textContent = '';
        await show(rows);
        return rows;
      }

      async function choose() {
        const files = await chooseFiles();
        if (files && dialog) await run(files);
      }

      function close() {
        if (!dialog) return;
        global.document.removeEventListener('keydown', dialog.onKey, true);
        dialog.backdrop.remove();
        dialog = null;
      }

      // File ▸ Evidence ▸ Verify submissions: the dialog, then the file chooser.
      async function openAndChoose() {
        await open();
        return choose();
      }

      return { check, checkFile, markConflicts, csv, open, openAndChoose, close, rows: () => (dialog ? dialog.rows.slice() : []) };
    },
  });
})(typeof globalThis !== 'undefined' ? globalThis : this);
